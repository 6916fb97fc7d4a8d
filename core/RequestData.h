// The record of one wizard cycle's answers that are not kept in the settings texts:
// output paths, key files and their pass phrases, and three yes/no answers.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CRequestData {
public:
    static constexpr std::size_t kBufferSize = 1024;

    CRequestData();
    // Overwrites every buffer, pass phrases included, before the memory is given back.
    virtual ~CRequestData();
    CRequestData(const CRequestData&) = delete;
    CRequestData& operator=(const CRequestData&) = delete;

    const char* GetCsrPath() const { return m_szCsrPath; }
    const char* GetCnfPath() const { return m_szCnfPath; }
    const char* GetKeyFile() const { return m_szKeyFile; }
    const char* GetKeyPassword() const { return m_szKeyPassword; }
    const char* GetAcsCertFile() const { return m_szAcsCertFile; }
    const char* GetAcsKeyFile() const { return m_szAcsKeyFile; }
    const char* GetAcsKeyPassword() const { return m_szAcsKeyPassword; }

    // A null text leaves the field unchanged; a text is cut to 1023 characters.
    void SetCsrPath(const char* text) { Store(m_szCsrPath, text); }
    void SetCnfPath(const char* text) { Store(m_szCnfPath, text); }
    void SetKeyFile(const char* text) { Store(m_szKeyFile, text); }
    void SetKeyPassword(const char* text) { Store(m_szKeyPassword, text); }
    void SetAcsCertFile(const char* text) { Store(m_szAcsCertFile, text); }
    void SetAcsKeyFile(const char* text) { Store(m_szAcsKeyFile, text); }
    void SetAcsKeyPassword(const char* text) { Store(m_szAcsKeyPassword, text); }

    bool HasAcsPubId() const { return m_bAcsPubId; }
    void SetAcsPubId(bool value) { m_bAcsPubId = value; }
    bool GetKeyExists() const { return m_bKeyExists; }
    void SetKeyExists(bool value) { m_bKeyExists = value; }
    bool GetManufacturerCaps() const { return m_bManufacturerCaps; }
    void SetManufacturerCaps(bool value) { m_bManufacturerCaps = value; }

private:
    static void Store(char (&buffer)[kBufferSize], const char* text);

    char m_szCsrPath[kBufferSize];
    char m_szCnfPath[kBufferSize];
    char m_szKeyFile[kBufferSize];
    char m_szKeyPassword[kBufferSize];
    char m_szAcsCertFile[kBufferSize];
    char m_szAcsKeyFile[kBufferSize];
    char m_szAcsKeyPassword[kBufferSize];
    bool m_bAcsPubId = false;
    bool m_bKeyExists = false;
    bool m_bManufacturerCaps = false;
};

// True when the file opens for reading and holds at least one byte.
bool IsFileNonEmpty(const char* path);

// True when Finish must load the key file rather than make a new key into it: a regular file
// (links followed) that holds a byte, whether or not it can be opened, or a path that cannot
// be looked at (it may hide a key). A missing or empty file takes a new key, so an existing
// key is never replaced; a folder, FIFO or device is no key file, and the key writer refuses
// to write there.
bool IsExistingKeyFile(const char* path);

// What ReadSmallFile found.
enum class SmallFileStatus {
    Read,       // every byte is in the text
    CannotOpen, // no regular file opens at the path
    TooLarge,   // above the cap, or grew above it while it was read
    ReadError,  // the size could not be taken, a read failed part-way, or memory ran out
};

struct SmallFileResult {
    SmallFileStatus status = SmallFileStatus::CannotOpen;
    int error = 0;      // the errno of a failed open or read
    std::string reason; // why it failed, for the log; empty when read
};

// Certificates and keys are a few kilobytes.
constexpr std::size_t kMaxSmallFileSize = std::size_t{1024} * 1024;

// The whole of a certificate or key file in `bytes` (emptied first, and again on failure). A
// file above `cap` is refused without being read; the read stops at cap + 1 bytes, so a file
// that grows is refused as well; the memory taken is the file's size and a small constant.
SmallFileResult ReadSmallFile(const char* path, std::string& bytes,
                              std::size_t cap = kMaxSmallFileSize);

// Each folder along a "/"-separated path, outermost first, named as CreateDirectoryPath
// makes it: trailing white space trimmed from each component. The last is the whole path.
std::vector<std::string> FolderSteps(const std::string& path);

// Creates every missing folder along a "/"-separated path, trimming trailing white space
// from each component; the (trimmed) path is written back into `path`. Always true.
bool CreateDirectoryPath(char* path);

// The folder in short form, created with its missing parents (as CreateDirectoryPath makes
// them) when it is not one yet; empty when it is too long for a record field to create, or
// still no folder.
std::string EnsureShortFolder(const std::string& folder);

// Reads a settings file into a tree of sections.
#pragma once

#include "core/ConfigObject.h"

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

class CConfigReader {
public:
    // The largest settings file read: 128 MiB. A template holds its IMEI list twice (in
    // "[extensions_text]" and, once the .cnf was written and Step 5 entered again, in
    // "[extend]"), 16 bytes an IMEI each time, so this holds about four million IMEIs.
    static constexpr std::size_t kMaxFileBytes = std::size_t{128} << 20;

    // `maxBytes`: the largest file read, for tests; the program reads with kMaxFileBytes.
    explicit CConfigReader(std::size_t maxBytes = kMaxFileBytes) : m_nMaxBytes(maxBytes) {}
    virtual ~CConfigReader() = default;

    // The file's content as a new root owned by the caller; none when it cannot be opened,
    // not be read whole (a read error part-way would give a tree cut short), is larger than
    // the reader's cap (refused from its size, unread, or once the read passes the cap when
    // the file grew), or does not fit into memory.
    std::unique_ptr<CConfigObject> ParseFile(const std::string& path);
    // True when the last ParseFile found nothing at all at its path (no such file); false
    // when it read the file, or the file is there but could not be opened or read.
    bool FoundNoFile() const { return m_bNoFile; }

    // Logs the attempt and opens the file for reading and update ("r+") in text mode.
    FILE* OpenFile(const std::string& path);
    // The next line without its line end; false at the end of the file, on a read error
    // (ferror tells the two apart) and once the reader has taken more characters than its cap
    // (counted since the last ParseFile began, or since the reader was made). A line cut by a
    // read error or by the cap is not given.
    bool ReadLine(FILE* file, std::string& line);
    // A line starting with "#", or shorter than two characters.
    static bool IsCommentLine(const std::string& line);

private:
    // True for a file size (-1 when unknown) above the cap.
    bool IsAboveCap(long long size) const;
    // Counts one character read against the cap; false once the cap is passed.
    bool TakeCharacter();
    // Reads every line of the file into `root`; true when the file was read whole.
    bool ReadSections(FILE* file, CConfigObject& root);

    std::size_t m_nMaxBytes;
    std::size_t m_nCharactersLeft = m_nMaxBytes;
    bool m_bPastCap = false;
    bool m_bNoFile = false;
};

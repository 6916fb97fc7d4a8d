// The one way a file is written: whole or not at all, and never through a link.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

// Writes a new temporary file in the target's folder and renames it over the target on
// Commit, so a crash, a full disk or a failed write leaves the old file as it was. The
// temporary file is its owner's alone until Commit gives it the target's permission bits,
// right before the rename. The rename replaces a symbolic link instead of writing through
// it. A target that exists and is neither a regular file nor a link (a folder, a FIFO, a
// device), or a regular file that may not be written, is refused: the file does not open.
// A new-only target (a private key) is never replaced: its name is taken only while nothing
// stands there but an empty file, or a link to one or to no file.
class SafeFile {
public:
    enum class Format {
        Text,   // "\n" is written as CR LF
        Binary, // bytes as they are
    };
    enum class Access {
        Shared,    // as the umask allows; an existing target keeps its permission bits
        OwnerOnly, // 0600, and the new name synced to the folder (private keys, the IMEI report)
    };
    enum class Placement {
        Replace, // the new file takes the place of what stands at the target
        NewOnly, // never over a file with bytes (private keys)
    };
    // Why the last Commit failed.
    enum class Failure {
        None,
        NotWritten,      // the target is as it was
        TargetExists,    // new-only: something holds the target's name; it stays as it is
        FolderNotSynced, // the target holds every byte, but its name may not survive a crash
    };

    SafeFile(std::string target, Format format, Access access = Access::Shared,
             Placement placement = Placement::Replace);
    // Removes the temporary file when the save was not committed.
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    bool IsOpen() const { return m_fpStream != nullptr; }
    // The stream to write to (text or binary as asked); nullptr when the file did not open.
    FILE* Stream() const { return m_fpStream; }
    // Writes all the bytes; false (and Commit fails) when not all of them went out.
    bool Write(std::string_view bytes);
    // Flushes, syncs and closes the file and renames it over the target (owner-only: and
    // syncs the folder). True when the target now holds every byte written, its name synced
    // where asked; otherwise LastFailure() tells what stands at the target.
    bool Commit();
    Failure LastFailure() const { return m_failure; }
    // The error number of the failed step (0 when none is known).
    int LastError() const { return m_nError; }

private:
    bool Open(Format format);
    // The permission bits the target gets: 0600 for a key; else the replaced regular file's
    // bits, or a new file's (0666 less the umask).
    mode_t FinalMode(bool replacesRegular, mode_t replacedMode) const;
    // Gives the temporary file the target's name, as the placement allows.
    bool Place();
    // Records why the commit failed and removes the temporary file; false.
    bool Fail(Failure failure, int error);
    void Discard();

    std::string m_strTarget;
    std::string m_strTemp;
    FILE* m_fpRaw = nullptr;    // the temporary file's own stream
    FILE* m_fpStream = nullptr; // m_fpRaw, or the text stream over it
    bool m_bWriteFailed = false;
    bool m_bOwnerOnly = false; // 0600, and the rename itself made durable
    bool m_bNewOnly = false;   // the target is never replaced
    Failure m_failure = Failure::None;
    int m_nError = 0;
};

} // namespace platform

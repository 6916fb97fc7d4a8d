// Files, paths and time as the request core and the pages expect them from the
// operating system: text-mode streams with CR LF on disk, the working directory,
// "short" paths, folders, file size and the millisecond tick count.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The one way a file is opened for reading: only a regular file (after following links)
// opens, and the open never blocks, so a folder, a FIFO or a device is never read.
// `access` is O_RDONLY or O_RDWR. Returns the descriptor (close-on-exec, blocking again),
// or -1 with errno telling why (EINVAL: no regular file, which a caller can tell from a
// missing one, ENOENT).
int OpenRegularFile(const std::string& path, int access);

// True when the path names a regular file that opens for reading: the pages' test that a
// file "exists".
bool IsReadableFile(const std::string& path);

// Opens a file as a text-mode stream: "\n" in memory is written as CR LF, and reading
// folds CR LF back into "\n" (a lone CR stays). The mode is fopen's ("r", "r+", "w",
// "w+", "a", "at", ...; "t" and "b" are ignored). Reading opens as OpenRegularFile does;
// writing or appending never follows a symbolic link and opens a regular file only, and a
// file that has another name (a hard link) is first replaced by a file of its own (with its
// bytes when appending), so the other name keeps its bytes. Returns nullptr when the open
// fails, with errno telling why (EINVAL: no regular file). Close with fclose, whose result
// reports a failed write.
FILE* OpenTextFile(const std::string& path, const char* mode);

// A regular file opened for reading without line-end translation, as OpenRegularFile
// opens it; nullptr when it does not open.
FILE* OpenBinaryFile(const std::string& path);

// A text-mode stream (as OpenTextFile makes) over the open binary stream `raw`, which it
// owns from now on: closing the text stream closes `raw`. Flushing the text stream hands
// its bytes to `raw`. nullptr (and `raw` still the caller's) when it cannot be made.
FILE* TextStreamOver(FILE* raw, const char* mode);

// The bytes a text-mode stream writes for `text`: every "\n" becomes CR LF.
std::string ToDiskText(std::string_view text);

// The working directory, absolute, without a final "/"; none when the system cannot tell
// it (the folder was removed, or its path is too long).
std::optional<std::string> GetCurrentDir();

// The "short form" of a path: the path itself when it exists, the empty text otherwise.
std::string GetShortPath(const std::string& path);

// Creates one folder; true when it was created.
bool CreateFolder(const std::string& path);

// Deletes one file; true when it was deleted.
bool RemoveFile(const std::string& path);

// The size in bytes of a regular file that opens for reading (see OpenRegularFile), or -1.
long long GetFileSize(const std::string& path);

// The size in bytes of the open file under the stream (the file that was opened, whatever
// its name stands for now), or -1.
long long GetOpenFileSize(FILE* file);

// True when the path names a folder (after following links).
bool IsFolder(const std::string& path);

// The name itself when it starts with "/", else the name in the working directory; none
// when the working directory is unknown.
std::optional<std::string> AbsolutePath(const std::string& name);

// The file a read of `path` opens, links followed (the path itself, tidied, when it cannot be
// resolved).
std::filesystem::path ReadLocation(const std::string& path);

// Every folder entry a name goes through on its way, as that entry (its folder resolved, its own
// name kept), and where the name lands. Names are resolved one by one before anything is
// tidied: ".." leaves the folder a link led to, not the link's own folder.
struct PathWalk {
    // Each folder or link the name itself names ("a", "a/b" of "a/b/c"; also "a/b/c" when it is
    // a link that is followed).
    std::vector<std::filesystem::path> given;
    // Each folder or link named inside the target of a link on the way, at any depth.
    std::vector<std::filesystem::path> followed;
    // Where the name lands: with a last link followed the entry it leads to, otherwise the last
    // entry itself (a save replaces a link rather than writing through it).
    std::filesystem::path place;
};

// The walk of `path` (relative to the working folder unless it starts with "/"), following a
// link at its last name only when `followLastLink` is set.
PathWalk WalkPath(const std::string& path, bool followLastLink);

// True when anything stands at the path: a file, a folder, a link (even one that leads
// nowhere).
bool PathExists(const std::string& path);

// True when something other than a regular file stands at the path, links followed: a folder,
// a FIFO, a device or a socket, which no file can be saved over. A missing name, a link that
// leads nowhere and a regular file (readable or not) are not.
bool IsNonFileItem(const std::string& path);

// Creates the folder and its missing parents, each new one for its owner only (0700); true
// when the path names a folder afterwards.
bool CreatePrivateFolder(const std::string& path);

// The user's home folder without a final "/" (the root stays "/"): $HOME when it is an
// absolute path, else the user's entry in the password database; empty when neither names one.
std::string GetHomeFolder();

// The name with a leading "~/" read as the home folder, as a Linux shell reads it; any other
// name, and every name while the home folder is unknown, unchanged.
std::string ExpandHomeFolder(const std::string& name);

// Milliseconds since the system started, in 32 bits (wraps after about 49.7 days).
std::uint32_t GetTickCount();

} // namespace platform

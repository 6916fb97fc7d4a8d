// Files, paths and time as the request core and the pages expect them from the
// operating system: text-mode streams with CR LF on disk, the working directory,
// "short" paths, folders, file size and the millisecond tick count.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

// Opens a file as a text-mode stream: "\n" in memory is written as CR LF, and reading
// folds CR LF back into "\n" (a lone CR stays). The mode is fopen's ("r", "r+", "w",
// "w+", "a", "at", ...; "t" and "b" are ignored). Returns nullptr when the open fails.
// Close with fclose, whose result reports a failed write.
FILE* OpenTextFile(const std::string& path, const char* mode);

// The working directory, absolute, without a final "/".
std::string GetCurrentDir();

// The "short form" of a path: the path itself when it exists, the empty text otherwise.
std::string GetShortPath(const std::string& path);

// Creates one folder; true when it was created.
bool CreateFolder(const std::string& path);

// Deletes one file; true when it was deleted.
bool RemoveFile(const std::string& path);

// The size of a file in bytes, or -1 when it cannot be asked.
long long GetFileSize(const std::string& path);

// True when the path names a regular file (after following links).
bool IsRegularFile(const std::string& path);

// True when the path names a folder (after following links).
bool IsFolder(const std::string& path);

// The name itself when it starts with "/", else the name in the working directory.
std::string AbsolutePath(const std::string& name);

// The user's home folder without a final "/" (the root stays "/"): $HOME when it is an
// absolute path, else the user's entry in the password database; empty when neither names one.
std::string GetHomeFolder();

// The name with a leading "~/" read as the home folder, as a Linux shell reads it; any other
// name, and every name while the home folder is unknown, unchanged.
std::string ExpandHomeFolder(const std::string& name);

// Milliseconds since the system started, in 32 bits (wraps after about 49.7 days).
std::uint32_t GetTickCount();

} // namespace platform

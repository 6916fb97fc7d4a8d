// A disk that fails part-way through a file: while a ReadFault lives, every read of the
// file's bytes from `readableBytes` on fails with EIO, as a bad block would, and the stream
// that read it reports the error (ferror). Bytes before that point read as usual, so a
// reader gets the file's first part and then the error; a file no longer than
// `readableBytes` reads whole.
//
// Only in test programs built with vantrel_read_faults() (tests/CMakeLists.txt): they are
// linked with --wrap=fread and --wrap=__fread_chk (the checked fread of _FORTIFY_SOURCE), which
// pass every fread of the project's code (the platform's text streams read their file with it)
// through support/ReadFault.cpp.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>

namespace vantrel_test {

class ReadFault {
public:
    // Whatever file stands at `file` (links followed) when it is read: also one that is
    // written there after the fault was made.
    ReadFault(const std::filesystem::path& file, std::size_t readableBytes);
    ~ReadFault();
    ReadFault(const ReadFault&) = delete;
    ReadFault& operator=(const ReadFault&) = delete;

    // How many reads have failed so far.
    int Failures() const;
};

// A file that changes while it is read: while a ReadHook lives, `firstRead` runs once, just
// before the first read of the file's bytes (the file as ReadFault finds it), so a test can
// make the file grow after its reader has looked at its size. Built as ReadFault is.
class ReadHook {
public:
    ReadHook(const std::filesystem::path& file, std::function<void()> firstRead);
    ~ReadHook();
    ReadHook(const ReadHook&) = delete;
    ReadHook& operator=(const ReadHook&) = delete;

    // True once `firstRead` has run.
    bool Ran() const;
};

} // namespace vantrel_test

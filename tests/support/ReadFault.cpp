#include "support/ReadFault.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <stdio_ext.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <utility>

extern "C" std::size_t __real_fread(void* buffer, std::size_t size, std::size_t count,
                                    FILE* stream);
extern "C" std::size_t __wrap_fread(void* buffer, std::size_t size, std::size_t count,
                                    FILE* stream);

namespace {

// The one fault armed; tests run one at a time.
struct ArmedFault {
    bool armed = false;
    std::string path;
    off_t readable = 0;
    int failures = 0;
};

ArmedFault g_fault;

// The one hook armed.
struct ArmedHook {
    std::string path;
    std::function<void()> firstRead; // empty once it has run
    bool ran = false;
};

ArmedHook g_hook;

// The size of the stream's file when it is the one at `path`; -1 otherwise.
off_t SizeIfFileAt(FILE* stream, const std::string& path)
{
    struct stat open {};
    struct stat named {};
    if (fstat(fileno(stream), &open) != 0 || stat(path.c_str(), &named) != 0 ||
        open.st_dev != named.st_dev || open.st_ino != named.st_ino)
        return -1;
    return open.st_size;
}

off_t FaultyFileSize(FILE* stream)
{
    return SizeIfFileAt(stream, g_fault.path);
}

// Runs the armed hook when the stream reads its file for the first time.
void RunHookBefore(FILE* stream)
{
    if (!g_hook.firstRead || SizeIfFileAt(stream, g_hook.path) < 0)
        return;
    const std::function<void()> firstRead = std::move(g_hook.firstRead);
    g_hook.firstRead = nullptr;
    g_hook.ran = true;
    firstRead();
}

// Reads from the stream while a descriptor that cannot be read (/proc/self/mem at address 0
// answers EIO) stands in for its file, so that the C library itself meets the error and
// marks the stream, as it does on a failing disk.
std::size_t FailedRead(void* buffer, std::size_t size, FILE* stream)
{
    ++g_fault.failures;
    __fpurge(stream); // what the stream holds in its buffer lies past the bad block too
    const int fd = fileno(stream);
    const int saved = dup(fd);
    int failing = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (failing < 0)
        failing = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC); // EISDIR, a read error too
    std::size_t got = 0;
    if (saved >= 0 && failing >= 0 && dup2(failing, fd) == fd) {
        got = __real_fread(buffer, size, 1, stream);
        dup2(saved, fd);
    }
    if (failing >= 0)
        close(failing);
    if (saved >= 0)
        close(saved);
    EXPECT_NE(std::ferror(stream), 0) << "the injected read error did not reach the stream";
    errno = EIO;
    return got;
}

} // namespace

extern "C" std::size_t __wrap_fread(void* buffer, std::size_t size, std::size_t count, FILE* stream)
{
    if (stream != nullptr)
        RunHookBefore(stream);
    if (!g_fault.armed || size == 0 || count == 0 || stream == nullptr)
        return __real_fread(buffer, size, count, stream);
    const off_t fileSize = FaultyFileSize(stream);
    const off_t position = fileSize < 0 ? -1 : ftello(stream);
    // Another file, or the end of this one: nothing there to fail.
    if (position < 0 || position >= fileSize)
        return __real_fread(buffer, size, count, stream);
    if (position >= g_fault.readable)
        return FailedRead(buffer, size, stream);
    // Up to the bad block; the read after this one meets it.
    const auto readable = static_cast<std::size_t>(g_fault.readable - position) / size;
    if (readable == 0)
        return FailedRead(buffer, size, stream);
    return __real_fread(buffer, size, readable < count ? readable : count, stream);
}

// _FORTIFY_SOURCE turns an fread into a buffer of known size into this checked variant, which
// reads past the plain wrap: it is wrapped too, checks the size as the C library does and
// goes the same way.
extern "C" std::size_t __wrap___fread_chk(void* buffer, std::size_t bufferSize, std::size_t size,
                                          std::size_t count, FILE* stream)
{
    if (size != 0 && count > bufferSize / size)
        std::abort(); // the overflow the checked read stops
    return __wrap_fread(buffer, size, count, stream);
}

namespace vantrel_test {

ReadFault::ReadFault(const std::filesystem::path& file, std::size_t readableBytes)
{
    g_fault = ArmedFault{true, std::filesystem::absolute(file).string(),
                         static_cast<off_t>(readableBytes), 0};
}

ReadFault::~ReadFault()
{
    g_fault = ArmedFault{};
}

int ReadFault::Failures() const
{
    return g_fault.failures;
}

ReadHook::ReadHook(const std::filesystem::path& file, std::function<void()> firstRead)
{
    g_hook = ArmedHook{std::filesystem::absolute(file).string(), std::move(firstRead), false};
}

ReadHook::~ReadHook()
{
    g_hook = ArmedHook{};
}

bool ReadHook::Ran() const
{
    return g_hook.ran;
}

} // namespace vantrel_test

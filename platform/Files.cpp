#include "platform/Files.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform {
namespace {

// State of one text-mode stream over a binary one.
struct TextStream {
    FILE* raw = nullptr;
    bool pendingCr = false; // a CR was read; the next byte decides whether it ends a line
};

ssize_t ReadText(void* cookie, char* buffer, size_t size)
{
    auto* stream = static_cast<TextStream*>(cookie);
    size_t produced = 0;
    // A chunk of bytes at once, each CR LF made LF in place; a CR at the chunk's end waits for
    // the next byte, and is kept at the end of the file.
    while (produced == 0 && size > 0) {
        size_t held = 0;
        if (stream->pendingCr) {
            stream->pendingCr = false;
            buffer[held++] = '\r';
        }
        const size_t got = std::fread(buffer + held, 1, size - held, stream->raw);
        const size_t end = held + got;
        const bool more = got == size - held;
        if (end == 0)
            return std::ferror(stream->raw) ? -1 : 0;
        for (size_t i = 0; i < end; ++i) {
            if (buffer[i] != '\r') {
                buffer[produced++] = buffer[i];
            } else if (i + 1 < end) {
                if (buffer[i + 1] != '\n')
                    buffer[produced++] = '\r';
            } else if (more) {
                stream->pendingCr = true;
            } else {
                buffer[produced++] = '\r';
            }
        }
    }
    return static_cast<ssize_t>(produced);
}

ssize_t WriteText(void* cookie, const char* buffer, size_t size)
{
    auto* stream = static_cast<TextStream*>(cookie);
    // Each line's bytes at once, then CR LF for its LF.
    for (size_t start = 0; start < size;) {
        const void* found = std::memchr(buffer + start, '\n', size - start);
        const size_t end =
            found != nullptr ? static_cast<size_t>(static_cast<const char*>(found) - buffer) : size;
        if (std::fwrite(buffer + start, 1, end - start, stream->raw) != end - start)
            return -1;
        if (end == size)
            break;
        if (std::fwrite("\r\n", 1, 2, stream->raw) != 2)
            return -1;
        start = end + 1;
    }
    return static_cast<ssize_t>(size);
}

int SeekText(void* cookie, off64_t* offset, int whence)
{
    auto* stream = static_cast<TextStream*>(cookie);
    stream->pendingCr = false;
    if (fseeko(stream->raw, *offset, whence) != 0)
        return -1;
    *offset = ftello(stream->raw);
    return *offset < 0 ? -1 : 0;
}

int CloseText(void* cookie)
{
    auto* stream = static_cast<TextStream*>(cookie);
    const int result = std::fclose(stream->raw);
    delete stream;
    return result == 0 ? 0 : -1;
}

std::string BinaryMode(const char* mode)
{
    std::string result;
    for (const char* p = mode; *p != '\0'; ++p) {
        if (*p != 't' && *p != 'b')
            result += *p;
    }
    return result;
}

} // namespace

FILE* OpenTextFile(const std::string& path, const char* mode)
{
    const std::string rawMode = BinaryMode(mode);
    FILE* raw = std::fopen(path.c_str(), rawMode.c_str());
    if (raw == nullptr)
        return nullptr;
    auto* stream = new TextStream{raw, false};
    const cookie_io_functions_t functions{ReadText, WriteText, SeekText, CloseText};
    FILE* text = fopencookie(stream, rawMode.c_str(), functions);
    if (text == nullptr) {
        std::fclose(raw);
        delete stream;
    }
    return text;
}

std::string GetCurrentDir()
{
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer) == nullptr)
        return {};
    return buffer;
}

std::string GetShortPath(const std::string& path)
{
    struct stat info {};
    if (path.empty() || stat(path.c_str(), &info) != 0)
        return {};
    return path;
}

bool CreateFolder(const std::string& path)
{
    return !path.empty() && mkdir(path.c_str(), 0777) == 0;
}

bool RemoveFile(const std::string& path)
{
    return unlink(path.c_str()) == 0;
}

long long GetFileSize(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return -1;
    return static_cast<long long>(info.st_size);
}

bool IsRegularFile(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsFolder(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string AbsolutePath(const std::string& name)
{
    return !name.empty() && name.front() == '/' ? name : GetCurrentDir() + "/" + name;
}

std::uint32_t GetTickCount()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const auto ms = static_cast<unsigned long long>(now.tv_sec) * 1000ULL +
                    static_cast<unsigned long long>(now.tv_nsec) / 1000000ULL;
    return static_cast<std::uint32_t>(ms);
}

} // namespace platform

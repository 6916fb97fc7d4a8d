#include "platform/Files.h"

#include "platform/SafeFile.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// The most links one lookup follows before the system gives up on it.
constexpr int kMaxLinksFollowed = 40;

// One name still to walk, and whether the walked path gave it (or a link's target).
struct WalkStep {
    std::filesystem::path name;
    bool given = false;
};

// Puts the names of `names` before those still to walk.
void WalkNext(std::deque<WalkStep>& pending, const std::filesystem::path& names, bool given)
{
    std::vector<WalkStep> steps;
    for (const std::filesystem::path& name : names.relative_path())
        if (!name.empty())
            steps.push_back({name, given});
    pending.insert(pending.begin(), steps.begin(), steps.end());
}

// State of one text-mode stream over a binary one.
struct TextStream {
    FILE* raw = nullptr;
    bool pendingCr = false; // a CR was read; the next byte decides whether it ends a line
};

// With room for one byte only (an unbuffered stream), a pending CR is settled by peeking at
// the byte after it: CR LF gives LF, anything else leaves the CR and puts the byte back.
ssize_t SettlePendingCr(TextStream& stream, char* buffer)
{
    stream.pendingCr = false;
    const int next = std::fgetc(stream.raw);
    if (next != '\n' && next != EOF)
        std::ungetc(next, stream.raw);
    buffer[0] = next == '\n' ? '\n' : '\r';
    return 1;
}

ssize_t ReadText(void* cookie, char* buffer, size_t size)
{
    auto* stream = static_cast<TextStream*>(cookie);
    size_t produced = 0;
    // A chunk of bytes at once, each CR LF made LF in place; a CR at the chunk's end waits for
    // the next byte, and is kept at the end of the file.
    while (produced == 0 && size > 0) {
        if (stream->pendingCr && size == 1)
            return SettlePendingCr(*stream, buffer);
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

// The stream's write function. fopencookie takes a count of the bytes written, 0 on an error,
// and never a negative value (glibc would count the -1 as bytes and copy past its buffer):
// on a failed write it gets the bytes whose disk form went out whole, less than `size`, and
// marks the stream's error itself.
ssize_t WriteText(void* cookie, const char* buffer, size_t size)
{
    auto* stream = static_cast<TextStream*>(cookie);
    // Converted a piece at a time, so a large write is not copied whole.
    std::array<char, 4096> disk{};
    std::size_t used = 0;
    std::size_t taken = 0;   // bytes of `buffer` whose disk form was handed on
    std::size_t pending = 0; // bytes of `buffer` whose disk form waits in `disk`
    const auto flush = [&] {
        const bool whole = std::fwrite(disk.data(), 1, used, stream->raw) == used;
        used = 0;
        if (whole)
            taken += pending;
        pending = 0;
        return whole;
    };
    for (const char c : std::string_view(buffer, size)) {
        if (used + 2 > disk.size() && !flush())
            return static_cast<ssize_t>(taken);
        if (c == '\n')
            disk[used++] = '\r';
        disk[used++] = c;
        ++pending;
    }
    flush();
    return static_cast<ssize_t>(taken);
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

// Switches a descriptor opened with O_NONBLOCK back to blocking, when it is a regular file.
bool IsRegularAndBlocking(int fd)
{
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        errno = EINVAL;
        return false;
    }
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// Opens a regular file for writing, never through a symbolic link and never into a FIFO or a
// device; O_TRUNC is left to the caller.
int OpenWritableRegularFile(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(),
                          flags | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0 && !IsRegularAndBlocking(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool HasOtherNames(int fd)
{
    struct stat info {};
    return fstat(fd, &info) != 0 || info.st_nlink > 1;
}

// Puts a file of its own at `path` in place of one that has other names (hard links), so
// that writing to `path` leaves them as they are. The new file keeps the old one's bytes
// when `keepBytes`, and its permission bits.
bool ReplaceWithOwnCopy(const std::string& path, bool keepBytes)
{
    SafeFile copy(path, SafeFile::Format::Binary);
    if (!copy.IsOpen())
        return false;
    if (keepBytes) {
        const std::unique_ptr<FILE, decltype(&std::fclose)> old(OpenBinaryFile(path), &std::fclose);
        if (!old)
            return false;
        std::array<char, 65536> buffer{};
        std::size_t got = 0;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), old.get())) > 0) {
            if (!copy.Write(std::string_view(buffer.data(), got)))
                return false;
        }
        if (std::ferror(old.get()) != 0)
            return false;
    }
    return copy.Commit();
}

// The descriptor for an fopen mode: reading as OpenRegularFile does; writing never through
// a symbolic link, never into a FIFO or a device, and never into a file that has another
// name: that file is replaced by one of its own first, so its other names keep their bytes.
int OpenForMode(const std::string& path, const std::string& mode)
{
    const bool update = mode.find('+') != std::string::npos;
    const char kind = mode.empty() ? '\0' : mode.front();
    if (kind == 'r')
        return OpenRegularFile(path, update ? O_RDWR : O_RDONLY);
    if (kind != 'w' && kind != 'a') {
        errno = EINVAL;
        return -1;
    }
    // Truncated only once it is known to be this name's alone.
    const int flags = (update ? O_RDWR : O_WRONLY) | (kind == 'a' ? O_APPEND : 0);
    int fd = OpenWritableRegularFile(path, flags);
    if (fd >= 0 && HasOtherNames(fd)) {
        ::close(fd);
        fd = ReplaceWithOwnCopy(path, kind == 'a') ? OpenWritableRegularFile(path, flags) : -1;
        if (fd >= 0 && HasOtherNames(fd)) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd >= 0 && kind == 'w' && ftruncate(fd, 0) != 0) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

} // namespace

int OpenRegularFile(const std::string& path, int access)
{
    // O_NONBLOCK: opening a FIFO without a writer would wait for one.
    const int fd = ::open(path.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (!IsRegularAndBlocking(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool IsReadableFile(const std::string& path)
{
    const int fd = OpenRegularFile(path, O_RDONLY);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

FILE* OpenTextFile(const std::string& path, const char* mode)
{
    const std::string rawMode = BinaryMode(mode);
    const int fd = OpenForMode(path, rawMode);
    if (fd < 0)
        return nullptr;
    FILE* raw = fdopen(fd, rawMode.c_str());
    if (raw == nullptr) {
        ::close(fd);
        return nullptr;
    }
    FILE* text = TextStreamOver(raw, rawMode.c_str());
    if (text == nullptr)
        std::fclose(raw);
    return text;
}

FILE* OpenBinaryFile(const std::string& path)
{
    const int fd = OpenRegularFile(path, O_RDONLY);
    if (fd < 0)
        return nullptr;
    FILE* file = fdopen(fd, "rb");
    if (file == nullptr)
        ::close(fd);
    return file;
}

FILE* TextStreamOver(FILE* raw, const char* mode)
{
    if (raw == nullptr)
        return nullptr;
    auto* stream = new TextStream{raw, false};
    const cookie_io_functions_t functions{ReadText, WriteText, SeekText, CloseText};
    FILE* text = fopencookie(stream, BinaryMode(mode).c_str(), functions);
    if (text == nullptr)
        delete stream;
    return text;
}

std::string ToDiskText(std::string_view text)
{
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    return bytes;
}

std::optional<std::string> GetCurrentDir()
{
    // glibc sizes the buffer itself; a path the system cannot give is no path.
    std::unique_ptr<char, decltype(&std::free)> buffer(getcwd(nullptr, 0), &std::free);
    if (!buffer || buffer.get()[0] != '/')
        return std::nullopt;
    return std::string(buffer.get());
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
    const int fd = OpenRegularFile(path, O_RDONLY);
    if (fd < 0)
        return -1;
    struct stat info {};
    const bool known = fstat(fd, &info) == 0;
    ::close(fd);
    return known ? static_cast<long long>(info.st_size) : -1;
}

long long GetOpenFileSize(FILE* file)
{
    struct stat info {};
    if (file == nullptr || fstat(fileno(file), &info) != 0)
        return -1;
    return static_cast<long long>(info.st_size);
}

bool IsFolder(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<std::string> AbsolutePath(const std::string& name)
{
    if (!name.empty() && name.front() == '/')
        return name;
    const std::optional<std::string> folder = GetCurrentDir();
    if (!folder)
        return std::nullopt;
    return *folder + "/" + name;
}

bool PathExists(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

bool IsNonFileItem(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

bool CreatePrivateFolder(const std::string& path)
{
    if (path.empty())
        return false;
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    return IsFolder(path);
}

std::string GetHomeFolder()
{
    std::string home;
    const char* variable = std::getenv("HOME");
    if (variable != nullptr && variable[0] == '/') {
        home = variable;
    } else {
        // The buffer size that the system suggests, or a generous one when it has none.
        const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
        std::string buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384, '\0');
        passwd entry{};
        passwd* found = nullptr;
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
            found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/')
            home = found->pw_dir;
    }
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return home;
}

std::string ExpandHomeFolder(const std::string& name)
{
    if (name.compare(0, 2, "~/") != 0)
        return name;
    const std::string home = GetHomeFolder();
    // An unknown home folder leaves the name as typed rather than moving it to the root.
    if (home.empty())
        return name;
    return (home == "/" ? "" : home) + name.substr(1);
}

std::uint32_t GetTickCount()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const auto ms = static_cast<unsigned long long>(now.tv_sec) * 1000ULL +
                    static_cast<unsigned long long>(now.tv_nsec) / 1000000ULL;
    return static_cast<std::uint32_t>(ms);
}

std::filesystem::path ReadLocation(const std::string& path)
{
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return error ? std::filesystem::path(path).lexically_normal() : resolved;
}

PathWalk WalkPath(const std::string& path, bool followLastLink)
{
    namespace fs = std::filesystem;
    const fs::path start(AbsolutePath(path).value_or(path));
    std::deque<WalkStep> pending;
    WalkNext(pending, start, true);

    PathWalk walk;
    fs::path folder = start.root_path();
    int linksFollowed = 0;
    while (!pending.empty()) {
        const WalkStep step = pending.front();
        pending.pop_front();
        if (step.name == ".")
            continue;
        if (step.name == "..") {
            folder = folder.parent_path();
            continue;
        }
        const fs::path entry = folder / step.name;
        const bool last = pending.empty();
        std::error_code error;
        const fs::path target = fs::read_symlink(entry, error);
        // Past the system's own limit a lookup fails; the rest is taken as it is written.
        const bool follow =
            !error && (!last || followLastLink) && linksFollowed < kMaxLinksFollowed;
        // The last entry is where the name lands, not a step on its way.
        if (!last || follow)
            (step.given ? walk.given : walk.followed).push_back(entry);
        if (!follow) {
            folder = entry;
            continue;
        }
        ++linksFollowed;
        if (target.is_absolute())
            folder = target.root_path();
        WalkNext(pending, target, false);
    }
    walk.place = folder;
    return walk;
}

} // namespace platform

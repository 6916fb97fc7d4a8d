#include "platform/SafeFile.h"

#include "platform/Files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

constexpr int kNameAttempts = 100;
constexpr std::size_t kTempBaseLength = 64; // keeps the temporary name within NAME_MAX

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string BaseOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RandomSuffix()
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string suffix;
    for (int i = 0; i < 8; ++i)
        suffix += kLetters[pick(device)];
    return suffix;
}

// What an existing target allows: true when it may be replaced. `mode` gets the
// permission bits of a regular target, which the new file takes over.
bool TargetReplaceable(const std::string& target, mode_t& mode, bool& isRegular)
{
    struct stat info {};
    isRegular = false;
    if (lstat(target.c_str(), &info) != 0)
        return errno == ENOENT;
    if (S_ISLNK(info.st_mode))
        return true; // the link itself is replaced; what it names stays as it is
    if (!S_ISREG(info.st_mode)) {
        errno = EISDIR;
        return false;
    }
    // A file its owner made read-only is kept, as an open for writing would keep it.
    if (access(target.c_str(), W_OK) != 0)
        return false;
    isRegular = true;
    mode = info.st_mode & 0777;
    return true;
}

// The permission bits a new file gets from open(2) with 0666: the umask read without
// changing it, where the system tells it.
mode_t SharedNewFileMode()
{
    mode_t mask = 0;
    bool known = false;
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned value = 0;
        while (!known && std::fgets(line, sizeof line, status) != nullptr)
            known = std::sscanf(line, "Umask: %o", &value) == 1;
        std::fclose(status);
        mask = static_cast<mode_t>(value);
    }
    if (!known) {
        mask = umask(077);
        umask(mask);
    }
    return 0666 & ~mask;
}

// A new file beside `target`, created exclusively, never through a link, and readable by its
// owner only until it has its final bits: its contents are the new contents of the target.
int CreateTemporary(const std::string& target, std::string& path)
{
    const std::string stem = FolderOf(target) + "/." + BaseOf(target).substr(0, kTempBaseLength);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        path = stem + "." + RandomSuffix();
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            break;
    }
    path.clear();
    return -1;
}

// Makes a rename in the folder durable; false (errno set) when the folder cannot be synced.
// A folder the user may write to but not read (EACCES at its open), or one on a file system
// that syncs no folders (EINVAL), can never be synced: nothing is lost by that, so it is no
// failure.
bool SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES;
    const bool synced = fsync(fd) == 0 || errno == EINVAL;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

// Gives the file `from` the name `to` only while nothing has that name: false with EEXIST
// when something does, which then stays as it is.
bool RenameNoReplace(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system that knows no such rename: link(2) never puts a name over a file either.
    if (link(from.c_str(), to.c_str()) != 0)
        return false;
    unlink(from.c_str());
    return true;
}

// True when a new-only file may take the place of what `info` (lstat of `path`) shows: what
// holds no bytes. That is an empty regular file, or a link that leads to one, to nothing, or
// to no regular file.
bool GivesWay(const std::string& path, const struct stat& info)
{
    if (S_ISREG(info.st_mode))
        return info.st_size == 0;
    if (!S_ISLNK(info.st_mode))
        return false;
    struct stat led {};
    if (stat(path.c_str(), &led) != 0)
        return errno == ENOENT;
    return !S_ISREG(led.st_mode) || led.st_size == 0;
}

// Takes what stands at `target` out of the way when it gives way; true when the name is free
// now. It is moved to a name of its own first and removed only when it is still what was
// looked at and still gives way: something that took the name in the meantime is put back.
// Removing the name itself would remove whatever came to it after the look.
bool ClearVacantPlace(const std::string& target)
{
    struct stat seen {};
    if (lstat(target.c_str(), &seen) != 0)
        return errno == ENOENT;
    if (!GivesWay(target, seen)) {
        errno = EEXIST;
        return false;
    }
    std::string aside;
    const int placeholder = CreateTemporary(target, aside);
    if (placeholder < 0)
        return false;
    ::close(placeholder);
    if (std::rename(target.c_str(), aside.c_str()) != 0) {
        const int error = errno;
        unlink(aside.c_str());
        errno = error;
        return error == ENOENT;
    }
    struct stat moved {};
    if (lstat(aside.c_str(), &moved) == 0 && moved.st_dev == seen.st_dev &&
        moved.st_ino == seen.st_ino && GivesWay(aside, moved)) {
        unlink(aside.c_str());
        return true;
    }
    RenameNoReplace(aside, target);
    errno = EEXIST;
    return false;
}

} // namespace

SafeFile::SafeFile(std::string target, Format format, Access access, Placement placement)
    : m_strTarget(std::move(target)), m_bOwnerOnly(access == Access::OwnerOnly),
      m_bNewOnly(placement == Placement::NewOnly)
{
    Open(format);
}

SafeFile::~SafeFile()
{
    Discard();
}

bool SafeFile::Open(Format format)
{
    if (m_strTarget.empty() || m_strTarget.back() == '/')
        return false;
    mode_t mode = 0;
    bool isRegular = false;
    if (!TargetReplaceable(m_strTarget, mode, isRegular))
        return false;
    const int fd = CreateTemporary(m_strTarget, m_strTemp);
    if (fd < 0)
        return false;
    m_fpRaw = fdopen(fd, "wb");
    if (m_fpRaw == nullptr) {
        ::close(fd);
        Discard();
        return false;
    }
    m_fpStream = format == Format::Text ? TextStreamOver(m_fpRaw, "w") : m_fpRaw;
    if (m_fpStream == nullptr) {
        std::fclose(m_fpRaw);
        m_fpRaw = nullptr;
        Discard();
        return false;
    }
    return true;
}

bool SafeFile::Write(std::string_view bytes)
{
    if (m_fpStream == nullptr ||
        std::fwrite(bytes.data(), 1, bytes.size(), m_fpStream) != bytes.size())
        m_bWriteFailed = true;
    return !m_bWriteFailed;
}

mode_t SafeFile::FinalMode(bool replacesRegular, mode_t replacedMode) const
{
    // A key is the owner's alone whatever the umask; any other file keeps the bits of the
    // file it replaces, or gets those of a file made new.
    if (m_bOwnerOnly)
        return 0600;
    return replacesRegular ? replacedMode : SharedNewFileMode();
}

bool SafeFile::Commit()
{
    if (m_fpStream == nullptr)
        return Fail(Failure::NotWritten, EBADF);
    // The bytes leave both streams before the file is synced: a sync before the flush would
    // leave the last of them in memory.
    bool whole = !m_bWriteFailed && std::fflush(m_fpStream) == 0 && std::fflush(m_fpRaw) == 0 &&
                 std::ferror(m_fpStream) == 0 && std::ferror(m_fpRaw) == 0;
    mode_t mode = 0;
    bool isRegular = false;
    // The target may have changed kind since the file was opened (a new-only target is
    // judged by its placement). The file takes its final bits only now that every byte is in
    // it; they are synced with the bytes.
    whole = whole && (m_bNewOnly || TargetReplaceable(m_strTarget, mode, isRegular)) &&
            fchmod(fileno(m_fpRaw), FinalMode(isRegular, mode)) == 0 && fsync(fileno(m_fpRaw)) == 0;
    int error = whole ? 0 : errno;
    // Closing the text stream closes the file under it.
    if (std::fclose(m_fpStream) != 0 && whole) {
        whole = false;
        error = errno;
    }
    m_fpStream = nullptr;
    m_fpRaw = nullptr;
    if (!whole)
        return Fail(Failure::NotWritten, error);
    if (!Place()) {
        error = errno;
        return Fail(m_bNewOnly && error == EEXIST ? Failure::TargetExists : Failure::NotWritten,
                    error);
    }
    m_strTemp.clear();
    // After a crash any output is whole, new or old. An owner-only file (a private key, the
    // import report) has its new name made to survive a power loss as well: a key cannot be
    // made again for a request already sent. The other outputs can be made again and spare
    // Finish a folder sync each. When the sync fails the new file stays: it is whole, only
    // its name is not known to be durable.
    if (m_bOwnerOnly && !SyncFolder(FolderOf(m_strTarget)))
        return Fail(Failure::FolderNotSynced, errno);
    m_failure = Failure::None;
    m_nError = 0;
    return true;
}

bool SafeFile::Place()
{
    if (!m_bNewOnly)
        return std::rename(m_strTemp.c_str(), m_strTarget.c_str()) == 0;
    if (RenameNoReplace(m_strTemp, m_strTarget))
        return true;
    // What holds no bytes may give way, but only while it is still what was looked at.
    return errno == EEXIST && ClearVacantPlace(m_strTarget) &&
           RenameNoReplace(m_strTemp, m_strTarget);
}

bool SafeFile::Fail(Failure failure, int error)
{
    m_failure = failure;
    m_nError = error;
    Discard();
    return false;
}

void SafeFile::Discard()
{
    if (m_fpStream != nullptr)
        std::fclose(m_fpStream);
    m_fpStream = nullptr;
    m_fpRaw = nullptr;
    if (!m_strTemp.empty())
        unlink(m_strTemp.c_str());
    m_strTemp.clear();
}

} // namespace platform

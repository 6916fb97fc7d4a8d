#include "platform/SafeFile.h"

#include "platform/Files.h"

#include <cerrno>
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

// A new file beside `target`, created exclusively, never through a link.
int CreateTemporary(const std::string& target, mode_t mode, std::string& path)
{
    const std::string stem = FolderOf(target) + "/." + BaseOf(target).substr(0, kTempBaseLength);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        path = stem + "." + RandomSuffix();
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            break;
    }
    path.clear();
    return -1;
}

void SyncFolder(const std::string& folder)
{
    // Makes the rename itself durable; a folder that cannot be synced changes nothing.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        ::close(fd);
    }
}

} // namespace

SafeFile::SafeFile(std::string target, Format format, Access access)
    : m_strTarget(std::move(target)), m_bSyncFolder(access == Access::OwnerOnly)
{
    Open(format, access);
}

SafeFile::~SafeFile()
{
    Discard();
}

bool SafeFile::Open(Format format, Access access)
{
    if (m_strTarget.empty() || m_strTarget.back() == '/')
        return false;
    mode_t mode = 0666; // narrowed by the umask
    bool isRegular = false;
    if (!TargetReplaceable(m_strTarget, mode, isRegular))
        return false;
    const int fd =
        CreateTemporary(m_strTarget, access == Access::OwnerOnly ? 0600 : 0666, m_strTemp);
    if (fd < 0)
        return false;
    // The key is the owner's alone whatever the umask; any other file keeps the bits the
    // file it replaces had.
    const bool moded =
        access == Access::OwnerOnly ? fchmod(fd, 0600) == 0 : !isRegular || fchmod(fd, mode) == 0;
    m_fpRaw = moded ? fdopen(fd, "wb") : nullptr;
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

bool SafeFile::Commit()
{
    if (m_fpStream == nullptr)
        return false;
    bool whole = !m_bWriteFailed && std::fflush(m_fpStream) == 0 && std::fflush(m_fpRaw) == 0 &&
                 std::ferror(m_fpStream) == 0 && std::ferror(m_fpRaw) == 0 &&
                 fsync(fileno(m_fpRaw)) == 0;
    // Closing the text stream closes the file under it.
    whole = std::fclose(m_fpStream) == 0 && whole;
    m_fpStream = nullptr;
    m_fpRaw = nullptr;
    mode_t mode = 0;
    bool isRegular = false;
    // The target may have changed kind since the file was opened.
    whole = whole && TargetReplaceable(m_strTarget, mode, isRegular) &&
            std::rename(m_strTemp.c_str(), m_strTarget.c_str()) == 0;
    if (!whole) {
        Discard();
        return false;
    }
    m_strTemp.clear();
    // After a crash any output is whole, new or old. A private key cannot be made again for
    // a request already sent, so its new name is made to survive a power loss as well; the
    // other outputs can be made again and spare Finish a folder sync each.
    if (m_bSyncFolder)
        SyncFolder(FolderOf(m_strTarget));
    return true;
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

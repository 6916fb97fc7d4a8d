// The file helpers declared beside the request record: the key-file tests, the bounded read
// of certificate and key files, and the creation of missing folders before a file is written.
#include "core/RequestData.h"

#include "core/SecretText.h"
#include "core/StringFunctions.h"
#include "platform/Files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

using FilePtr = std::unique_ptr<FILE, decltype(&std::fclose)>;

// Room added at a time when a file turns out longer than its size said.
constexpr std::size_t kGrowthStep = 4096;

// Why no regular file opened at the path, `error` being the open's errno.
std::string OpenFailureReason(const char* path, int error)
{
    return platform::IsNonFileItem(path) ? "not a regular file" : std::strerror(error);
}

std::string TooLargeReason(std::size_t cap)
{
    return "larger than " + std::to_string(cap) + " bytes";
}

SmallFileResult Failed(std::string& bytes, SmallFileStatus status, int error, std::string reason)
{
    WipeSecret(bytes);
    return {status, error, std::move(reason)};
}

// Reads up to cap + 1 bytes into `bytes`, sized `expected` + 1 at first; the text ends up
// holding exactly the bytes read.
SmallFileResult ReadBounded(FILE* file, std::string& bytes, std::size_t expected, std::size_t cap)
{
    std::size_t used = 0;
    bytes.resize(std::min(expected, cap) + 1);
    for (;;) {
        used += std::fread(bytes.data() + used, 1, bytes.size() - used, file);
        if (used < bytes.size() || used > cap)
            break;
        bytes.resize(std::min(used + kGrowthStep, cap + 1));
    }
    if (std::ferror(file) != 0) {
        const int error = errno;
        return Failed(bytes, SmallFileStatus::ReadError, error, std::strerror(error));
    }
    if (used > cap)
        return Failed(bytes, SmallFileStatus::TooLarge, EFBIG, TooLargeReason(cap));
    bytes.resize(used);
    return {SmallFileStatus::Read, 0, {}};
}

} // namespace

bool IsFileNonEmpty(const char* path)
{
    // A folder, a FIFO or a device counts as a file that cannot be opened.
    return path != nullptr && platform::GetFileSize(path) > 0;
}

bool IsExistingKeyFile(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // Only "nothing there" is missing; a path that cannot be looked at may hide a key.
    if (status.type() == std::filesystem::file_type::not_found)
        return false;
    if (error)
        return true;
    if (!std::filesystem::is_regular_file(status))
        return false;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error || size > 0;
}

SmallFileResult ReadSmallFile(const char* path, std::string& bytes, std::size_t cap)
{
    WipeSecret(bytes);
    if (path == nullptr)
        return {SmallFileStatus::CannotOpen, EINVAL, std::strerror(EINVAL)};
    errno = 0;
    const FilePtr file(platform::OpenBinaryFile(path), &std::fclose);
    if (!file) {
        const int error = errno;
        return {SmallFileStatus::CannotOpen, error, OpenFailureReason(path, error)};
    }
    // The size first: a file above the cap is refused before a byte of it is read. The size
    // only sizes the buffer; the read itself keeps to the cap, whatever the file does.
    errno = 0;
    const long long size = platform::GetOpenFileSize(file.get());
    if (size < 0) {
        const int error = errno;
        return {SmallFileStatus::ReadError, error, std::strerror(error)};
    }
    if (static_cast<unsigned long long>(size) > cap)
        return {SmallFileStatus::TooLarge, EFBIG, TooLargeReason(cap)};
    try {
        return ReadBounded(file.get(), bytes, static_cast<std::size_t>(size), cap);
    } catch (const std::bad_alloc&) {
        return Failed(bytes, SmallFileStatus::ReadError, ENOMEM, std::strerror(ENOMEM));
    }
}

std::vector<std::string> FolderSteps(const std::string& path)
{
    // The appended "/" closes the last component; searching from index 1 keeps a leading
    // "/" with the first component.
    const std::string work = path + "/";
    std::vector<std::string> steps;
    std::string accumulated;
    std::size_t start = 0;
    for (std::size_t next = work.find('/', 1); next != std::string::npos;
         next = work.find('/', start + 1)) {
        std::string component = work.substr(start, next - start);
        TrimTrailingChars(component, kWhiteSpace);
        accumulated += component;
        steps.push_back(accumulated);
        start = next;
    }
    return steps;
}

bool CreateDirectoryPath(char* path)
{
    if (path == nullptr)
        return true;
    const std::vector<std::string> steps = FolderSteps(path);
    // A folder that cannot be created shows when the caller uses the path.
    for (const std::string& folder : steps) {
        if (platform::GetShortPath(folder).empty())
            platform::CreateFolder(folder);
    }
    // Trimming only shortens the path, so it fits the caller's buffer.
    const std::string made = steps.empty() ? std::string() : steps.back();
    std::memcpy(path, made.c_str(), made.size() + 1);
    return true;
}

std::string EnsureShortFolder(const std::string& folder)
{
    std::string made = folder;
    if (!platform::IsFolder(made)) {
        if (made.size() > CRequestData::kBufferSize - 1)
            return {};
        std::array<char, CRequestData::kBufferSize> buffer{};
        made.copy(buffer.data(), buffer.size() - 1);
        CreateDirectoryPath(buffer.data());
        made = buffer.data();
    }
    return platform::IsFolder(made) ? platform::GetShortPath(made) : std::string();
}

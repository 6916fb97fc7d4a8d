// The file helpers declared beside the request record: the key-file test and the
// creation of missing folders before a file is written.
#include "core/RequestData.h"

#include "core/StringFunctions.h"
#include "platform/Files.h"

#include <array>
#include <cstring>
#include <string>

bool IsFileNonEmpty(const char* path)
{
    // A folder, a FIFO or a device counts as a file that cannot be opened.
    return path != nullptr && platform::GetFileSize(path) > 0;
}

bool CreateDirectoryPath(char* path)
{
    if (path == nullptr)
        return true;
    // The appended "/" closes the last component; searching from index 1 keeps a leading
    // "/" with the first component.
    const std::string work = std::string(path) + "/";
    std::string accumulated;
    std::size_t start = 0;
    for (std::size_t next = work.find('/', 1); next != std::string::npos;
         next = work.find('/', start + 1)) {
        std::string component = work.substr(start, next - start);
        TrimTrailingChars(component, kWhiteSpace);
        accumulated += component;
        // A folder that cannot be created shows when the caller uses the path.
        if (platform::GetShortPath(accumulated).empty())
            platform::CreateFolder(accumulated);
        start = next;
    }
    // Trimming only shortens the path, so it fits the caller's buffer.
    std::memcpy(path, accumulated.c_str(), accumulated.size() + 1);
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

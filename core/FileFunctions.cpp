// The file helpers declared beside the request record: the key-file test and the
// creation of missing folders before a file is written.
#include "core/RequestData.h"

#include "platform/Files.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void TrimTrailingWhiteSpace(std::string& text)
{
    const std::size_t end = text.find_last_not_of(" \t\r\n");
    text.erase(end == std::string::npos ? 0 : end + 1);
}

} // namespace

bool IsFileNonEmpty(const char* path)
{
    // A folder or a FIFO counts as a file that cannot be opened; a FIFO would block.
    if (path == nullptr || !platform::IsRegularFile(path))
        return false;
    FILE* file = platform::OpenTextFile(path, "r");
    if (file == nullptr)
        return false;
    long size = 0;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    std::fclose(file);
    return size > 0;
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
        TrimTrailingWhiteSpace(component);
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

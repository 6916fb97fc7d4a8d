#include "core/ConfigReader.h"

#include "core/AppLog.h"
#include "platform/Files.h"

#include <cerrno>
#include <new>

namespace {

void LogNotLoaded(const std::string& path)
{
    CAppLog::GetInstance()->Log(LOG_ERROR, "File  %s Cannot be opened", path.c_str());
}

} // namespace

std::unique_ptr<CConfigObject> CConfigReader::ParseFile(const std::string& path)
{
    m_bNoFile = false;
    FILE* file = OpenFile(path);
    if (file == nullptr) {
        // Only "no such file" means there is nothing: a file that may not be read, or that
        // is no regular file, still stands where a new one would be written.
        m_bNoFile = errno == ENOENT;
        LogNotLoaded(path);
        return nullptr;
    }
    std::unique_ptr<CConfigObject> root(new (std::nothrow) CConfigObject());
    if (!root) {
        CAppLog::GetInstance()->Log(LOG_ERROR,
                                    "Insufficient Memory, Cannot create"
                                    "                                                     "
                                    "Config object");
        std::fclose(file);
        return nullptr;
    }
    CConfigObject* current = root.get();
    std::string line;
    while (ReadLine(file, line)) {
        if (IsCommentLine(line))
            continue;
        if (line.front() == '[') {
            auto section = std::make_unique<CConfigObject>();
            section->SetName(line);
            current = section.get();
            root->AddSection(std::move(section));
        } else {
            current->AddEntry(std::make_unique<CConfigEntry>(line));
        }
    }
    // What was read before a read error is only part of the file.
    const bool readWhole = std::ferror(file) == 0;
    std::fclose(file);
    if (!readWhole) {
        LogNotLoaded(path);
        return nullptr;
    }
    return root;
}

FILE* CConfigReader::OpenFile(const std::string& path)
{
    CAppLog::GetInstance()->Log(LOG_INFO, "Attempt to open File..[%s]", path.c_str());
    return platform::OpenTextFile(path, "r+");
}

bool CConfigReader::ReadLine(FILE* file, std::string& line)
{
    line.clear();
    if (file == nullptr)
        return false;
    int ch = std::getc(file);
    if (ch == EOF)
        return false;
    while (ch != EOF && ch != '\n') {
        line += static_cast<char>(ch);
        ch = std::getc(file);
    }
    if (std::ferror(file) != 0) {
        line.clear();
        return false;
    }
    // A CR directly before the LF belongs to the line end; any other CR stays.
    if (ch == '\n' && !line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

bool CConfigReader::IsCommentLine(const std::string& line)
{
    return line.size() < 2 || line.front() == '#';
}

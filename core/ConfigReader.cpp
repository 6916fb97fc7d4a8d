#include "core/ConfigReader.h"

#include "core/AppLog.h"
#include "platform/Files.h"

#include <cerrno>
#include <new>

namespace {

using FilePtr = std::unique_ptr<FILE, decltype(&std::fclose)>;

void LogNotLoaded(const std::string& path)
{
    CAppLog::GetInstance()->Log(LOG_ERROR, "File  %s Cannot be opened", path.c_str());
}

} // namespace

std::unique_ptr<CConfigObject> CConfigReader::ParseFile(const std::string& path)
{
    m_bNoFile = false;
    m_bPastCap = false;
    m_nCharactersLeft = m_nMaxBytes;
    const FilePtr file(OpenFile(path), &std::fclose);
    if (!file) {
        // Only "no such file" means there is nothing: a file that may not be read, or that
        // is no regular file, still stands where a new one would be written.
        m_bNoFile = errno == ENOENT;
        LogNotLoaded(path);
        return nullptr;
    }
    // A file far above any real one is refused before a byte of it is read.
    if (IsAboveCap(platform::GetFileSize(path))) {
        LogNotLoaded(path);
        return nullptr;
    }
    std::unique_ptr<CConfigObject> root(new (std::nothrow) CConfigObject());
    if (!root) {
        CAppLog::GetInstance()->Log(LOG_ERROR,
                                    "Insufficient Memory, Cannot create"
                                    "                                                     "
                                    "Config object");
        return nullptr;
    }
    bool readWhole = false;
    try {
        readWhole = ReadSections(file.get(), *root);
    } catch (const std::bad_alloc&) {
        // A file that does not fit into memory is one that cannot be read.
        readWhole = false;
    }
    if (!readWhole) {
        // What was read is only part of the file; its memory goes before the log line.
        root.reset();
        LogNotLoaded(path);
        return nullptr;
    }
    return root;
}

bool CConfigReader::ReadSections(FILE* file, CConfigObject& root)
{
    CConfigObject* current = &root;
    std::string line;
    while (ReadLine(file, line)) {
        if (IsCommentLine(line))
            continue;
        if (line.front() == '[') {
            auto section = std::make_unique<CConfigObject>();
            section->SetName(line);
            current = section.get();
            root.AddSection(std::move(section));
        } else {
            current->AddEntry(std::make_unique<CConfigEntry>(line));
        }
    }
    return std::ferror(file) == 0 && !m_bPastCap;
}

FILE* CConfigReader::OpenFile(const std::string& path)
{
    CAppLog::GetInstance()->Log(LOG_INFO, "Attempt to open File..[%s]", path.c_str());
    return platform::OpenTextFile(path, "r+");
}

bool CConfigReader::IsAboveCap(long long size) const
{
    return size > 0 && static_cast<unsigned long long>(size) > m_nMaxBytes;
}

bool CConfigReader::TakeCharacter()
{
    if (m_nCharactersLeft == 0) {
        m_bPastCap = true;
        return false;
    }
    --m_nCharactersLeft;
    return true;
}

bool CConfigReader::ReadLine(FILE* file, std::string& line)
{
    line.clear();
    if (file == nullptr)
        return false;
    int ch = std::getc(file);
    if (ch == EOF)
        return false;
    // The cap counts every character, the line ends too: a file that grew while it was read
    // ends here, with no line, once it has given more than the cap.
    while (ch != EOF) {
        if (!TakeCharacter()) {
            line.clear();
            return false;
        }
        if (ch == '\n')
            break;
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

/*
 * Writes the process-wide trace log. One lazily created object holds the file name, the level and
 * the truncate flag. Each Log or LogInfo call reopens the file, writes at most one line and closes
 * it again, so no handle stays open between messages. GetInstance opens the file once in "w" mode
 * so it starts empty; whether later reopens append or empty it depends on m_bTruncate, which
 * starts true and changes only through SetTruncate.
 */
#include "core/AppLog.h"

#include "platform/Files.h"

#include <cstdarg>
#include <cstdint>

namespace {

constexpr const char* kLogFileName = "AppLog.txt";
constexpr std::size_t kMaxFileName = 1023;

// The tick count printed with a signed conversion: after 2^31 ms it reads negative.
long SignedTicks()
{
    return static_cast<long>(static_cast<std::int32_t>(platform::GetTickCount()));
}

} // namespace

CAppLog* CAppLog::GetInstance()
{
    // A function-local static, so the lambda runs exactly once, even when the first calls come
    // from several threads at the same time.
    static CAppLog* instance = [] {
        auto* log = new CAppLog();
        log->m_szFileName = kLogFileName;
        log->Reopen(); // creates or empties the file
        log->Close();  // every message reopens it; nothing stays open between calls
        return log;
    }();
    return instance;
}

void CAppLog::Open(const char* fileName)
{
    m_szFileName.assign(fileName != nullptr ? fileName : "");
    // A name longer than 1023 characters is cut to its first 1023.
    if (m_szFileName.size() > kMaxFileName)
        m_szFileName.resize(kMaxFileName);
    Reopen();
}

void CAppLog::Reopen()
{
    Close();
    // Mode "w" empties the file and "a" appends to it. When the open fails, m_fp stays null, and
    // Log and LogInfo then write nothing.
    m_fp = platform::OpenTextFile(m_szFileName, m_bTruncate ? "w" : "a");
    if (m_fp == nullptr) {
        std::fputs("File Cannot be opened", stdout);
        std::fflush(stdout);
    }
}

void CAppLog::Close()
{
    if (m_fp != nullptr) {
        std::fclose(m_fp);
        m_fp = nullptr;
    }
}

const char* CAppLog::LevelName(int level)
{
    static const char* const names[] = {"Critical", "Error",   "Warning", "Info",
                                        "Dbg Min",  "Dbg Avg", "Dbg Max"};
    // Any level outside 0..6 gets an empty name instead of indexing past the array.
    return level >= LOG_CRITICAL && level <= LOG_DBG_MAX ? names[level] : "";
}

int CAppLog::Log(int level, const char* format, ...)
{
    // Every call reopens the fixed "AppLog.txt", which replaces any name an earlier Open call set.
    Open(kLogFileName);
    if (m_fp == nullptr)
        return 0;
    // Lower numbers are more severe, and a message is written only at or below m_nLevel. For
    // example, LOG_DBG_MIN (4) is dropped at the default LOG_INFO (3).
    if (level <= m_nLevel) {
        std::fprintf(m_fp, "%ld [%s] ", SignedTicks(), LevelName(level));
        va_list args;
        va_start(args, format);
        std::vfprintf(m_fp, format, args);
        va_end(args);
        std::fputs("\n", m_fp);
    }
    Close();
    return 0;
}

void CAppLog::LogInfo(const char* text)
{
    Open(kLogFileName);
    if (m_fp == nullptr)
        return;
    // The text is passed as an argument rather than as the format, so percent signs in it print as
    // they are.
    if (m_nLevel >= LOG_INFO)
        std::fprintf(m_fp, "%d [%s] %s\n", static_cast<int>(SignedTicks()), LevelName(LOG_INFO),
                     text);
    Close();
}

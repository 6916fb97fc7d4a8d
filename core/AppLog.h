// The program's trace log "AppLog.txt": one process-wide object that reopens the file
// for every message, so the file is complete on disk after every line.
#pragma once

#include <cstdio>
#include <string>

enum LogLevel {
    LOG_CRITICAL = 0,
    LOG_ERROR = 1,
    LOG_WARNING = 2,
    LOG_INFO = 3,
    LOG_DBG_MIN = 4,
    LOG_DBG_AVG = 5,
    LOG_DBG_MAX = 6,
};

class CAppLog {
public:
    // The logger; the first call creates it and empties "AppLog.txt".
    static CAppLog* GetInstance();

    void Open(const char* fileName);
    void Reopen();
    void Close();
    void SetTruncate(bool truncate) { m_bTruncate = truncate; }
    void SetLevel(int level) { m_nLevel = level; }

    // One line "<ticks> [<level name>] <formatted text>".
    int Log(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // One line at LOG_INFO whose text is taken literally.
    void LogInfo(const char* text);

    static const char* LevelName(int level);

    CAppLog(const CAppLog&) = delete;
    CAppLog& operator=(const CAppLog&) = delete;

private:
    CAppLog() = default;
    ~CAppLog() = default;

    bool m_bTruncate = true;
    FILE* m_fp = nullptr;
    std::string m_szFileName;
    int m_nLevel = LOG_INFO;
};

// The log as the tests see it: the logger set up as the application does, and the texts of
// the lines it wrote.
#pragma once

#include "core/AppLog.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace vantrel_test {

// The logger as the application sets it up: every level, appending.
inline void PrepareLog()
{
    CAppLog* log = CAppLog::GetInstance();
    log->SetTruncate(false);
    log->SetLevel(LOG_DBG_MAX);
}

// The texts of the log's lines, without their time stamps and levels.
inline std::vector<std::string> LogTexts(const std::string& path = "AppLog.txt")
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::istringstream lines(bytes);
    std::vector<std::string> texts;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t level = line.find("] ");
        texts.push_back(level == std::string::npos ? line : line.substr(level + 2));
    }
    return texts;
}

} // namespace vantrel_test

// Helpers shared by the settings tests: a readable dump of a tree and a started logger.
#pragma once

#include "core/AppLog.h"
#include "core/ConfigObject.h"
#include "support/TempDir.h"

#include <string>
#include <vector>

namespace settings_test {

// One line per section, "<name>", each followed by one "{key}{value}" line per entry; the
// root's entries come first under "<>". The braces make blanks at either end visible.
inline std::string Dump(CConfigObject* root)
{
    std::string text;
    auto dumpEntries = [&text](CConfigObject* section) {
        text += "<" + section->GetName() + ">\n";
        for (CConfigEntry* entry = section->GetFirstEntry(); entry != nullptr;
             entry = section->GetNextEntry())
            text += "{" + entry->GetKey() + "}{" + entry->GetValue() + "}\n";
    };
    dumpEntries(root);
    for (CConfigObject* section = root->GetFirstSection(); section != nullptr;
         section = root->GetNextSection())
        dumpEntries(section);
    return text;
}

// "\n" as CR LF, as the files hold it on disk.
inline std::string CrLf(const std::string& text)
{
    std::string out;
    for (char ch : text) {
        if (ch == '\n')
            out += '\r';
        out += ch;
    }
    return out;
}

// A fresh working directory with the logger started as the application starts it, so
// every message is appended to this directory's "AppLog.txt".
class SettingsTest : public vantrel_test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        CAppLog* log = CAppLog::GetInstance();
        log->SetTruncate(false);
        log->SetLevel(LOG_DBG_MAX);
    }

    // The log's messages without their ticks and level, in order.
    static std::vector<std::string> LoggedMessages()
    {
        std::vector<std::string> messages;
        const std::string bytes = ReadBytes("AppLog.txt");
        std::size_t begin = 0;
        while (begin < bytes.size()) {
            std::size_t end = bytes.find("\r\n", begin);
            if (end == std::string::npos)
                end = bytes.size();
            const std::string line = bytes.substr(begin, end - begin);
            const std::size_t close = line.find("] ");
            messages.push_back(close == std::string::npos ? line : line.substr(close + 2));
            begin = end + 2;
        }
        return messages;
    }
};

} // namespace settings_test

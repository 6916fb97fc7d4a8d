#include "core/SslStore.h"

#include "core/AppLog.h"
#include "platform/Files.h"
#include "resources/StringTable.h"

#include <cstdio>

namespace {

constexpr int kTemplateText = 220;

} // namespace

CConfigObject* CSslStore::CreateDefaultFile()
{
    const std::string& text = resources::LoadString(kTemplateText);
    CAppLog::GetInstance()->Log(LOG_INFO, "Creating Default SSLStoreDefault file...");
    FILE* file = platform::OpenTextFile(m_szPath, "w+");
    if (file != nullptr) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    // Loaded whatever the write achieved: the reader reports a file it cannot open.
    return Load();
}

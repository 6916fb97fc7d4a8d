#include "core/AppStore.h"

#include "core/AppLog.h"
#include "platform/Files.h"
#include "resources/StringTable.h"

#include <cstdio>

namespace {

// The country table is kept in five texts, written one after another.
constexpr int kCountryTexts[] = {221, 222, 223, 224, 225};

} // namespace

CConfigObject* CAppStore::CreateDefaultFile()
{
    CAppLog::GetInstance()->Log(LOG_INFO, "Creating default AppStore file..[%s]", m_szPath.c_str());
    FILE* file = platform::OpenTextFile(m_szPath, "w+");
    if (file == nullptr)
        return nullptr;
    bool written = true;
    for (const int id : kCountryTexts) {
        const std::string& text = resources::LoadString(id);
        written = std::fwrite(text.data(), 1, text.size(), file) == text.size() && written;
    }
    // A table cut short would offer only part of the countries: keep the old tree then.
    if (std::fclose(file) != 0 || !written)
        return nullptr;
    return Load();
}

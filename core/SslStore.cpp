#include "core/SslStore.h"

#include "core/AppLog.h"
#include "platform/Files.h"
#include "resources/StringTable.h"

#include <cstdio>

namespace {

constexpr int kTemplateText = 220;
constexpr int kDerPrefix = 191;

CAppLog* Log()
{
    return CAppLog::GetInstance();
}

} // namespace

CConfigObject* CSslStore::CreateDefaultFile()
{
    Log()->Log(LOG_INFO, "Creating Default SSLStoreDefault file...");
    // Loaded whatever the write achieved: the reader reports a file it cannot open.
    WriteStringTexts({kTemplateText});
    return Load();
}

bool CSslStore::WriteCnfFile(const std::string& path)
{
    FILE* file = platform::OpenTextFile(path, "w");
    if (file == nullptr)
        return false;
    Log()->Log(LOG_INFO, "configuration file creation started");

    std::string text;
    for (const char* name : {"[req]", "[req_distinguished_name]"}) {
        if (CConfigObject* section = FindSection(name))
            text += section->FormatText();
    }
    BuildExtendSection(text);

    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
        return false;
    Log()->Log(LOG_INFO, "configuration file is created successfully");
    return true;
}

void CSslStore::BuildExtendSection(std::string& text)
{
    CConfigObject* extend = FindSection("[extend]");
    CConfigObject* values = FindSection("[extensions_text]");
    if (extend == nullptr || values == nullptr)
        return;
    text += extend->GetName();
    text += '\n';
    for (CConfigEntry* entry = extend->GetFirstEntry(); entry != nullptr;
         entry = extend->GetNextEntry()) {
        const std::string& key = entry->GetKey();
        Log()->Log(LOG_INFO, "Field name is [%s] ", key.c_str());
        const CConfigEntry* source = values->FindEntry(key.c_str());
        const std::string value = source != nullptr ? source->GetValue() : std::string();
        Log()->Log(LOG_INFO, "Field Conversion for [%s], value [%s] ", key.c_str(), value.c_str());
        entry->SetValue(resources::LoadString(kDerPrefix) + value);
        text += entry->FormatLine();
    }
    Log()->Log(LOG_INFO, "Extensions to .cnf file are added successfully");
}

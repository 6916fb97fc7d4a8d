/*
 * Loads the request template store, writing the built-in template first when there is no file at
 * all, and turns it into the ".cnf" configuration file. WriteCnfFile writes "[req]" and
 * "[req_distinguished_name]" as stored, then has BuildExtendSection write "[extend]".
 * BuildExtendSection takes each key's value from "[extensions_text]", puts the string-table DER
 * prefix before it and stores the result back into the tree. Every write goes through one
 * SafeFile, and its Commit decides whether the file counts as written.
 */
#include "core/SslStore.h"

#include "core/AppLog.h"
#include "core/SettingsNames.h"
#include "platform/Files.h"
#include "platform/SafeFile.h"
#include "resources/StringTable.h"

namespace {

CAppLog* Log()
{
    return CAppLog::GetInstance();
}

} // namespace

CConfigObject* CSslStore::CreateDefaultFile()
{
    CAppLog::GetInstance()->Log(LOG_INFO, "Creating Default SSLStoreDefault file...");
    // A template written in part would be loaded as if it were whole.
    if (!WriteStringTexts({resources::IDS_TEMPLATE}))
        return nullptr;
    return Load();
}

CConfigObject* CSslStore::LoadOrCreateDefault()
{
    CConfigObject* tree = Load();
    if (tree == nullptr && FoundNoFile())
        tree = CreateDefaultFile();
    return tree;
}

bool CSslStore::WriteCnfFile(const std::string& path)
{
    // Written whole or not at all, and never through a link.
    platform::SafeFile file(path, platform::SafeFile::Format::Text);
    if (!file.IsOpen())
        return false;
    Log()->Log(LOG_INFO, "configuration file creation started");

    // The file buffers, and remembers a failed write until Commit.
    for (const char* name : {sections::kRequest, sections::kSubject}) {
        // A missing section is skipped without a word, so the file can lack it while Commit still
        // succeeds.
        if (CConfigObject* section = FindSection(name))
            file.Write(section->FormatText());
    }
    BuildExtendSection(file);

    if (!file.Commit())
        return false;
    Log()->Log(LOG_INFO, "configuration file is created successfully");
    return true;
}

void CSslStore::BuildExtendSection(platform::SafeFile& file)
{
    CConfigObject* extend = FindSection(sections::kExtend);
    CConfigObject* values = FindSection(sections::kExtensions);
    if (extend == nullptr || values == nullptr)
        return;
    file.Write(extend->GetName());
    file.Write("\n");
    for (CConfigEntry* entry = extend->GetFirstEntry(); entry != nullptr;
         entry = extend->GetNextEntry()) {
        const std::string& key = entry->GetKey();
        Log()->Log(LOG_INFO, "Field name is [%s] ", key.c_str());
        // A key that "[extensions_text]" lacks is still written, as the prefix alone. For example,
        // "[extend]" naming kSystemId with no such value gives that key followed by "=" and the
        // prefix.
        const CConfigEntry* source = values->FindEntry(key.c_str());
        // The value is read in place: an IMEI list of a million IMEIs is 16 MB.
        static const std::string kNoValue;
        const std::string& value = source != nullptr ? source->GetValue() : kNoValue;
        Log()->Log(LOG_INFO, "Field Conversion for [%s], value [%s] ", key.c_str(), value.c_str());
        const std::string& prefix = resources::LoadString(resources::IDS_DER_PREFIX);
        std::string converted;
        // Reserving first builds the value with one allocation, so a 16 MB IMEI list is copied
        // only once more.
        converted.reserve(prefix.size() + value.size());
        converted += prefix;
        converted += value;
        // The new value always comes from "[extensions_text]", never from this entry. A second
        // call therefore rebuilds the same text rather than adding the prefix twice.
        entry->GetValue() = std::move(converted);
        file.Write(key);
        file.Write("=");
        file.Write(entry->GetValue());
        file.Write("\n");
    }
    Log()->Log(LOG_INFO, "Extensions to .cnf file are added successfully");
}

#include "core/AppStore.h"

#include "core/AppLog.h"
#include "resources/StringIds.h"

CConfigObject* CAppStore::CreateDefaultFile()
{
    CAppLog::GetInstance()->Log(LOG_INFO, "Creating default AppStore file..[%s]", m_szPath.c_str());
    // The country table is kept in five texts. A table cut short would offer only part of
    // the countries: the old tree stays then.
    if (!WriteStringTexts({resources::IDS_COUNTRY_TABLE_1, resources::IDS_COUNTRY_TABLE_2,
                           resources::IDS_COUNTRY_TABLE_3, resources::IDS_COUNTRY_TABLE_4,
                           resources::IDS_COUNTRY_TABLE_5}))
        return nullptr;
    m_bWroteTable = true;
    return Load();
}

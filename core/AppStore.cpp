#include "core/AppStore.h"

#include "core/AppLog.h"

CConfigObject* CAppStore::CreateDefaultFile()
{
    CAppLog::GetInstance()->Log(LOG_INFO, "Creating default AppStore file..[%s]", m_szPath.c_str());
    // The country table is kept in five texts. A table cut short would offer only part of
    // the countries: the old tree stays then.
    if (!WriteStringTexts({221, 222, 223, 224, 225}))
        return nullptr;
    return Load();
}

#include "core/SslStore.h"

#include "core/AppLog.h"

namespace {

constexpr int kTemplateText = 220;

} // namespace

CConfigObject* CSslStore::CreateDefaultFile()
{
    CAppLog::GetInstance()->Log(LOG_INFO, "Creating Default SSLStoreDefault file...");
    // A template written in part would be loaded as if it were whole.
    if (!WriteStringTexts({kTemplateText}))
        return nullptr;
    return Load();
}

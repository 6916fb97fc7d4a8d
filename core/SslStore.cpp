#include "core/SslStore.h"

#include "core/AppLog.h"

namespace {

constexpr int kTemplateText = 220;

} // namespace

CConfigObject* CSslStore::CreateDefaultFile()
{
    CAppLog::GetInstance()->Log(LOG_INFO, "Creating Default SSLStoreDefault file...");
    // Loaded whatever the write achieved: the reader reports a file it cannot open.
    WriteStringTexts({kTemplateText});
    return Load();
}

// One Finish of the wizard as a process of its own, for comparison with the openssl command:
// what entering Step 5 writes (the answers to "SSLStoreDefault.txt", the ".cnf") and what
// Finish does (read the template back, make or load the key, build, sign and write the
// request, print it into "CsrContents.txt" and read that back for the page), with the same
// log lines. Finish's part without widgets is FinishRequest, which the page calls as well;
// only the page's widgets are left out, so no window system is started.
//
//   finish_process [--enter|--finish] CSR_PATH KEY_FILE PASS_PHRASE
//
// With --enter only what entering Step 5 writes, with --finish only what Finish does (the
// part the user waits for after the click, timed by finish_vs_openssl), with neither both.
// Runs in the folder that holds the template as the pages left it. A missing or empty key
// file means a new key, as in the wizard. Exit code 0 when the request and its text stand.
#include "core/AppLog.h"
#include "core/RequestData.h"
#include "core/RequestFinish.h"
#include "core/SslStore.h"
#include "platform/Files.h"
#include "TemplateFile.h"

#include <cstdio>
#include <string>

namespace {

CAppLog* Log()
{
    return CAppLog::GetInstance();
}

// Entering Step 5: the answers go to the template file, then the ".cnf" is written.
bool EnterConfirmPage(CSslStore& store, const CRequestData& record)
{
    Log()->Log(LOG_INFO, "Entered in Confirm dialog ");
    return store.Save() && store.WriteCnfFile(record.GetCnfPath());
}

// The page reads the printed request back to show it (the case with the box ticked).
bool ReadBack(const std::string& path)
{
    FILE* file = platform::OpenTextFile(path, "r+");
    if (file == nullptr)
        return false;
    std::string text;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    std::fclose(file);
    Log()->Log(LOG_INFO, ".csr file contents are displayed");
    return !text.empty();
}

// Finish as the page makes it, without the page's widgets.
int Finish(CSslStore& store, CRequestData& record)
{
    Log()->Log(LOG_INFO, "Ceritication request genaration process started...");
    if (!record.HasAcsPubId())
        record.SetKeyExists(IsExistingKeyFile(record.GetKeyFile()));
    switch (FinishRequest(store.GetFileName(), record)) {
    case FinishOutcome::Made:
        break;
    case FinishOutcome::AcsFailed:
    case FinishOutcome::Failed:
        return 4;
    }
    if (!ReadBack(ContentsFilePath(record.GetCsrPath())))
        return 5;
    Log()->Log(LOG_INFO, "Confirm dialog has been validated");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc == 5 ? argv[1] : "";
    if ((argc != 4 && argc != 5) || (argc == 5 && mode != "--enter" && mode != "--finish")) {
        std::fputs("usage: finish_process [--enter|--finish] CSR_PATH KEY_FILE PASS_PHRASE\n",
                   stderr);
        return 2;
    }
    argv += argc - 4;
    CAppLog::GetInstance()->SetTruncate(false);
    CAppLog::GetInstance()->SetLevel(LOG_DBG_MAX);

    const std::unique_ptr<CRequestData> record = bench::RecordFor(argv[1], argv[2], argv[3]);

    // The store as the pages hold it: the template with the user's answers.
    CSslStore store;
    if (store.Load() == nullptr)
        return 3;
    if (mode != "--finish" && !EnterConfirmPage(store, *record))
        return 3;
    return mode == "--enter" ? 0 : Finish(store, *record);
}

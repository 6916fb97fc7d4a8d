// One Finish of the wizard as a process of its own, for comparison with the openssl command:
// what entering Step 5 writes (the answers to "SSLStoreDefault.txt", the ".cnf") and what
// Finish does (read the template back, make or load the key, build, sign and write the
// request, print it into "CsrContents.txt" and read that back for the page), through the
// same calls of the request core that the confirmation page makes, with the same log lines.
// Only the page's widgets are left out, so no window system is started.
//
//   finish_process [--enter|--finish] CSR_PATH KEY_FILE PASS_PHRASE
//
// With --enter only what entering Step 5 writes, with --finish only what Finish does (the
// part the user waits for after the click, timed by finish_vs_openssl), with neither both.
// Runs in the folder that holds the template as the pages left it. A missing or empty key
// file means a new key, as in the wizard. Exit code 0 when the request and its text stand.
#include "core/AppLog.h"
#include "core/CertReqGenerator.h"
#include "core/ConfigReader.h"
#include "core/RequestData.h"
#include "core/SslStore.h"
#include "platform/Files.h"

#include <cstdio>
#include <memory>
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

// Finish: the template file read into a tree of its own, the request made from it.
int Finish(CSslStore& store, CRequestData& record)
{
    Log()->Log(LOG_INFO, "Ceritication request genaration process started...");
    record.SetKeyExists(IsFileNonEmpty(record.GetKeyFile()));
    CConfigReader reader;
    const std::unique_ptr<CConfigObject> tree = reader.ParseFile(store.GetFileName());
    if (!tree) {
        Log()->Log(LOG_ERROR, "config file does not exist or loading of config falied");
        return 3;
    }
    CFileStore::EnsureDefaultKeys(tree.get());
    CCertReqGenerator generator;
    if (generator.Generate(tree.get(), &record) != 0) {
        Log()->Log(LOG_ERROR, "CSR Gen Failed");
        return 4;
    }
    Log()->Log(LOG_ERROR, "CSR Gen Complete");
    const std::string csrPath = record.GetCsrPath();
    const std::size_t slash = csrPath.rfind('/');
    const std::string contents =
        (slash == std::string::npos ? std::string() : csrPath.substr(0, slash + 1)) +
        "CsrContents.txt";
    if (generator.GetCertReqContent(contents.c_str()) != 0 || !ReadBack(contents))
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

    const std::string csrPath = argv[1];
    const std::string cnfPath = csrPath.substr(0, csrPath.rfind('.')) + ".cnf";
    CRequestData record;
    record.SetCsrPath(csrPath.c_str());
    record.SetCnfPath(cnfPath.c_str());
    record.SetKeyFile(argv[2]);
    record.SetKeyPassword(argv[3]);

    // The store as the pages hold it: the template with the user's answers.
    CSslStore store;
    if (store.Load() == nullptr)
        return 3;
    if (mode != "--finish" && !EnterConfirmPage(store, record))
        return 3;
    return mode == "--enter" ? 0 : Finish(store, record);
}

// Finish with a new key, timed: the confirmation page's generation (new 1024-bit key, its
// encrypted key file, the request, its text rendering) against `openssl req` making the same
// request with a new key on the same machine. Each run starts in a fresh temporary folder.
//
//   wizard_finish [runs]    (10 runs by default)
#include "core/AppLog.h"
#include "core/AppStore.h"
#include "core/ConfigObject.h"
#include "core/RequestData.h"
#include "core/SslStore.h"
#include "platform/ui/Ui.h"
#include "wizard/pages/ConfirmDlg.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <QApplication>
#include <QWidget>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kSubject = "/C=FI/ST=Uusimaa/L=Espoo/O=Acme Oy/OU=Devices/CN=Acme Developer";

// The success message must not wait for a person.
class SilentMessageBox : public platform::ui::MessageBoxService {
public:
    int Show(QWidget*, const std::string&, const std::string&, unsigned) override { return IDOK; }
};

// A fresh temporary folder as the working directory while it lives.
class TempFolder {
public:
    TempFolder() : m_previous(std::filesystem::current_path())
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vantrel-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        m_path = pattern;
        std::filesystem::current_path(m_path);
    }
    ~TempFolder()
    {
        std::filesystem::current_path(m_previous);
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_path;
};

void SetValue(CSslStore& store, const char* section, const char* key, const char* value)
{
    if (CConfigEntry* entry = store.FindEntry(section, key))
        entry->SetValue(value);
}

// One Finish as the wizard runs it after Steps 1 to 4; the seconds the generation took.
double TimeFinish(QWidget& parent)
{
    const TempFolder folder;
    // The log is written into the run's folder, at the level the wizard runs with.
    CAppLog::GetInstance()->SetLevel(LOG_DBG_MAX);
    CSslStore sslStore;
    CAppStore appStore;
    sslStore.CreateDefaultFile();
    appStore.SetFileName("AppStore.txt");
    appStore.CreateDefaultFile();
    const char* subject = "[req_distinguished_name]";
    SetValue(sslStore, subject, "C", "FI");
    SetValue(sslStore, subject, "ST", "Uusimaa");
    SetValue(sslStore, subject, "L", "Espoo");
    SetValue(sslStore, subject, "O", "Acme Oy");
    SetValue(sslStore, subject, "OU", "Devices");
    SetValue(sslStore, subject, "CN", "Acme Developer");
    SetValue(sslStore, "[extensions_text]", "1.2.826.0.1.1796587.1.1.1.1", "123456789012345");
    SetValue(sslStore, "[extensions_text]", "1.2.826.0.1.1796587.1.1.1.6",
             "0010110110001111101100000000000000000000000000000000000000000000");

    CRequestData record;
    const std::string dir = folder.Path().string();
    record.SetCsrPath((dir + "/req.csr").c_str());
    record.SetCnfPath((dir + "/req.cnf").c_str());
    record.SetKeyFile((dir + "/dev.key").c_str());
    record.SetKeyPassword("Bench-Phrase-1");

    auto page = std::make_unique<CConfirmDlg>(&record, &sslStore, &appStore, nullptr);
    page->Create(&parent);
    page->OnEnterPage();
    const Clock::time_point start = Clock::now();
    const int result = page->ValidatePage();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (result != 1) {
        std::fprintf(stderr, "Finish failed: %s\n",
                     page->GetDlgItemText(CConfirmDlg::IDC_RESULT).c_str());
        std::exit(1);
    }
    return seconds;
}

// The same request made by the openssl command with a new key.
double TimeOpenssl()
{
    const TempFolder folder;
    const std::string command =
        std::string("openssl req -new -newkey rsa:1024 -md5 -nodes -subj '") + kSubject +
        "' -keyout key.pem -out req.csr >/dev/null 2>&1";
    const Clock::time_point start = Clock::now();
    const int status = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (status != 0) {
        std::fprintf(stderr, "openssl req failed (%d)\n", status);
        std::exit(1);
    }
    return seconds;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char* argv[])
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    SilentMessageBox messageBox;
    const platform::ui::ScopedServices services(platform::ui::Services{&messageBox});

    QWidget parent;
    parent.resize(640, 400);
    std::vector<double> finish;
    std::vector<double> openssl;
    // Interleaved, so that a change of the machine's load falls on both alike.
    for (int run = 0; run < runs; ++run) {
        finish.push_back(TimeFinish(parent));
        openssl.push_back(TimeOpenssl());
    }
    const double finishMedian = Median(finish);
    const double opensslMedian = Median(openssl);
    std::printf("runs                         %d\n", runs);
    std::printf("Finish (new key), median     %.2f ms\n", finishMedian * 1000);
    std::printf("openssl req -newkey, median  %.2f ms\n", opensslMedian * 1000);
    std::printf("ratio                        %.2f (target <= 1.25)\n",
                finishMedian / opensslMedian);
    return 0;
}

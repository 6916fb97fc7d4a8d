// The wizard's own confirmation page entered and finished once, offscreen, in the current
// folder: what it writes is the reference that finish_vs_openssl compares the Finish
// process with, file by file and log line by log line.
//
//   wizard_finish_reference CSR_PATH KEY_FILE PASS_PHRASE
#include "core/AppLog.h"
#include "core/AppStore.h"
#include "core/RequestData.h"
#include "core/SslStore.h"
#include "platform/ui/Ui.h"
#include "TemplateFile.h"
#include "wizard/pages/ConfirmDlg.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <QApplication>
#include <QWidget>
#include <string>

namespace {

// The success message is answered at once.
class SilentMessageBox : public platform::ui::MessageBoxService {
public:
    int Show(QWidget*, const std::string&, const std::string&, unsigned) override { return IDOK; }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("usage: wizard_finish_reference CSR_PATH KEY_FILE PASS_PHRASE\n", stderr);
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    SilentMessageBox messageBox;
    const platform::ui::ScopedServices services(platform::ui::Services{&messageBox});
    CAppLog::GetInstance()->SetTruncate(false);
    CAppLog::GetInstance()->SetLevel(LOG_DBG_MAX);

    const std::unique_ptr<CRequestData> record = bench::RecordFor(argv[1], argv[2], argv[3]);
    CSslStore sslStore;
    CAppStore appStore;
    appStore.SetFileName("AppStore.txt");
    if (sslStore.Load() == nullptr || appStore.CreateDefaultFile() == nullptr)
        return 3;

    QWidget frame;
    frame.resize(640, 400);
    CConfirmDlg page(record.get(), &sslStore, &appStore, nullptr);
    if (!page.Create(&frame))
        return 3;
    frame.show();
    page.OnEnterPage();
    // The printed request is shown: the page reads it back, as the Finish process does.
    page.CheckDlgButton(CConfirmDlg::IDC_VIEW_CSR, true);
    return page.GenerateRequest() == 1 ? 0 : 4;
}

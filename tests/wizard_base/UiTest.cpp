// The real user-interface services on the offscreen platform (message box, file dialog,
// shell, pause, wait cursor), their replacement in tests, and the test double itself.
#include "platform/ui/Ui.h"
#include "support/FakeUi.h"
#include "support/TempDir.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <string>
#include <vector>

namespace {

// Runs `inside` with the first modal widget of type T once it is up.
template <class T> void WhenModal(std::function<void(T*)> inside)
{
    // Queued with zero delay, so it runs once the blocking call that follows has started its modal
    // loop. qWaitFor keeps processing events until a visible modal widget of type T exists or its
    // timeout passes.
    QTimer::singleShot(0, [inside = std::move(inside)] {
        T* modal = nullptr;
        const bool up = QTest::qWaitFor([&] {
            modal = qobject_cast<T*>(QApplication::activeModalWidget());
            return modal != nullptr && modal->isVisible();
        });
        // Reports the failure instead of calling `inside` with a null pointer.
        if (!up || modal == nullptr) {
            ADD_FAILURE() << "no modal dialog came up";
            return;
        }
        inside(modal);
    });
}

Qt::CursorShape OverrideShape()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    // With no override cursor this returns BitmapCursor, a shape none of the tests expects, so a
    // missing override never passes for WaitCursor or ArrowCursor.
    return cursor == nullptr ? Qt::BitmapCursor : cursor->shape();
}

TEST(MessageBoxService, YesNoWithSecondDefaultShowsTextCaptionIconAndAnswersNoOnEnter)
{
    bool checked = false;
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        EXPECT_EQ(box->text(), "Remove all IMEIs?");
        // Blank, so that the window shows no title rather than the application's name.
        EXPECT_EQ(box->windowTitle(), " ");
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
        // MB_DEFBUTTON2 makes No the default button, so the Return below answers IDNO.
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
        checked = true;
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(platform::ui::MessageBox(nullptr, "Remove all IMEIs?", "",
                                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2),
              IDNO);
    // Shows the callback really ran, so the expectations inside it did not pass by never being
    // checked.
    EXPECT_TRUE(checked);
}

TEST(MessageBoxService, AnswersTable)
{
    struct Case {
        unsigned style;
        QMessageBox::StandardButton press; // NoButton: press Esc
        QMessageBox::Icon icon;
        int answer;
    };
    // Esc answers IDNO on a Yes/No box and IDOK on an OK box. MB_ICONEXCLAMATION shows Warning,
    // MB_ICONINFORMATION shows Information, and no icon flag shows no icon.
    const Case cases[] = {
        {MB_YESNO, QMessageBox::Yes, QMessageBox::NoIcon, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, QMessageBox::Yes, QMessageBox::NoIcon, IDYES},
        {MB_YESNO, QMessageBox::No, QMessageBox::NoIcon, IDNO},
        {MB_YESNO, QMessageBox::NoButton, QMessageBox::NoIcon, IDNO},
        {MB_OK, QMessageBox::Ok, QMessageBox::NoIcon, IDOK},
        {MB_OK | MB_ICONEXCLAMATION, QMessageBox::NoButton, QMessageBox::Warning, IDOK},
        {MB_OK | MB_ICONINFORMATION, QMessageBox::Ok, QMessageBox::Information, IDOK},
    };
    for (const Case& c : cases) {
        // Names the row's style in any failure, since every row runs the same code.
        SCOPED_TRACE(c.style);
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            EXPECT_EQ(box->icon(), c.icon);
            if (c.press == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(c.press)->click();
        });
        EXPECT_EQ(platform::ui::MessageBox(nullptr, "text", "Caption", c.style), c.answer);
    }
}

TEST(MessageBoxService, LiftsTheWaitCursorWhileShown)
{
    // While this guard lives the override cursor is WaitCursor. MessageBox switches it to an arrow
    // while the box is up and puts the wait cursor back afterwards, with the guard still active.
    const platform::ui::WaitCursor wait;
    ASSERT_EQ(OverrideShape(), Qt::WaitCursor);
    Qt::CursorShape whileShown = Qt::WaitCursor;
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        whileShown = OverrideShape();
        box->button(QMessageBox::Ok)->click();
    });
    platform::ui::MessageBox(nullptr, "done", "Success!", MB_OK);
    EXPECT_EQ(whileShown, Qt::ArrowCursor);
    EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
    EXPECT_TRUE(platform::ui::WaitCursor::IsActive());
}

TEST(WaitCursor, NestsAndIsGoneWithTheLastGuard)
{
    EXPECT_FALSE(platform::ui::WaitCursor::IsActive());
    {
        // Guards nest: the inner one ending leaves the wait cursor up, and only the last one
        // ending removes the override entirely.
        const platform::ui::WaitCursor outer;
        {
            const platform::ui::WaitCursor inner;
            EXPECT_TRUE(platform::ui::WaitCursor::IsActive());
        }
        EXPECT_TRUE(platform::ui::WaitCursor::IsActive());
        EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
    }
    EXPECT_FALSE(platform::ui::WaitCursor::IsActive());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Drives the real file dialog from inside its modal loop and returns what RunFileDialog answered.
class FileDialogService : public vantrel_test::TempDirTest {
protected:
    // Runs the real dialog; `choose` picks a name inside it (nothing: cancel).
    std::optional<std::string> Run(const platform::ui::FileDialogRequest& request,
                                   std::optional<QString> choose, QStringList* filters = nullptr)
    {
        // Open and Save requests both use AnyFile mode, so a name that does not exist yet can be
        // chosen. Rejecting stands for the user cancelling, which RunFileDialog answers with
        // nullopt.
        WhenModal<QFileDialog>([&](QFileDialog* dialog) {
            if (filters != nullptr)
                *filters = dialog->nameFilters();
            EXPECT_EQ(dialog->acceptMode(), request.kind == platform::ui::FileDialogKind::Save
                                                ? QFileDialog::AcceptSave
                                                : QFileDialog::AcceptOpen);
            EXPECT_EQ(dialog->fileMode(), QFileDialog::AnyFile);
            if (!choose) {
                dialog->reject();
                return;
            }
            if (!m_filter.isEmpty())
                dialog->selectNameFilter(m_filter);
            dialog->selectFile(*choose);
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides it
        });
        return platform::ui::RunFileDialog(nullptr, request);
    }

    QString m_filter; // the name filter to choose before accepting, when not empty
};

TEST_F(FileDialogService, TranslatesTheNamePatternFilterList)
{
    // Filters are description|pattern pairs closed by ||, and each pair becomes one Qt name
    // filter. Semicolons between patterns become spaces, *.* becomes *, a leading space is
    // dropped, and a description without parentheses gets its patterns added in them.
    const std::vector<std::pair<std::string, QStringList>> cases = {
        {"Certificate Request File (*.csr)|*.csr||", {"Certificate Request File (*.csr)"}},
        {"Private Key File (*.key)|*.key|All Files (*.*)|*.*||",
         {"Private Key File (*.key)", "All Files (*)"}},
        {"ACS Pub ID File (*.cer;*.der;*.pem)|*.cer;*.der;*.pem| All Files (*.*)|*.*||",
         {"ACS Pub ID File (*.cer *.der *.pem)", "All Files (*)"}},
        {"IMEI File|*.txt||", {"IMEI File (*.txt)"}},
    };
    for (const auto& [filter, expected] : cases) {
        SCOPED_TRACE(filter);
        QStringList seen;
        // The dialog is cancelled, since only its filter list is looked at.
        Run({"csr", "*.csr", filter, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR},
            std::nullopt, &seen);
        EXPECT_EQ(seen, expected);
    }
}

TEST_F(FileDialogService, ANewNameGetsTheDefaultExtensionAndAnAbsolutePath)
{
    const std::string before = QDir::currentPath().toStdString();
    QDir().mkdir("out");
    const platform::ui::FileDialogRequest request{"csr", "*.csr",
                                                  "Certificate Request File (*.csr)|*.csr||", 0x0E};
    // A typed relative name is resolved against the current directory. "out/request" has no dot
    // and gains .csr, while "keep.txt" keeps its own extension. The current directory is unchanged
    // after the dialogs.
    EXPECT_EQ(Run(request, QString("out/request")), before + "/out/request.csr");
    EXPECT_EQ(Run(request, QString("keep.txt")), before + "/keep.txt");
    EXPECT_EQ(Run(request, std::nullopt), std::nullopt);
    EXPECT_EQ(QDir::currentPath().toStdString(), before);
}

TEST_F(FileDialogService, OnlyANewNameWithoutADotGetsTheChosenFiltersExtension)
{
    const QString here = QDir::currentPath();
    WriteBytes("mycert", "certificate");
    WriteBytes("imeis", "123456789012345\n");
    const platform::ui::FileDialogRequest certificate{
        "ACS Pub ID", "",
        "ACS Pub ID File (*.cer;*.der;*.pem)|*.cer;*.der;*.pem| All Files (*.*)|*.*||", 0x0E};
    const platform::ui::FileDialogRequest imeis{
        "txt", "*.txt", "IMEI File (*.txt)|*.txt|All Files (*.*)|*.*||", 0x0E};
    const struct {
        const platform::ui::FileDialogRequest* request;
        QString filter; // empty: the first
        QString typed;
        QString result;
    } cases[] = {
        {&certificate, {}, "mycert", "mycert"},
        {&certificate, {}, "newcert", "newcert.cer"},
        {&certificate, "All Files (*)", "newcert", "newcert"},
        {&certificate, {}, "new.p7", "new.p7"},
        {&imeis, {}, "imeis", "imeis"},
        {&imeis, {}, "more", "more.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " " + c.filter.toStdString());
        m_filter = c.filter;
        EXPECT_EQ(Run(*c.request, c.typed), (here + u'/' + c.result).toStdString());
    }
    // Without a default extension nothing is ever added.
    m_filter.clear();
    EXPECT_EQ(Run({"", "", "IMEI File (*.txt)|*.txt||", 0}, QString("plain")),
              (here + "/plain").toStdString());
}

TEST_F(FileDialogService, ASaveDialogIsTitledAndLabelledSoAndAsksNothingItself)
{
    QString title;
    QString acceptLabel;
    bool confirms = true;
    WriteBytes("ExportedIMEIs.txt", "old");
    // The file already exists, yet the dialog is not asked to confirm overwriting; the test
    // requires the dialog itself to ask nothing.
    WhenModal<QFileDialog>([&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        title = dialog->windowTitle();
        // Takes the Save button's text when the box has one, else the first button's text. The &
        // mnemonic is removed before comparing.
        if (const auto* buttons = dialog->findChild<QDialogButtonBox*>())
            acceptLabel = buttons->button(QDialogButtonBox::Save) != nullptr
                              ? buttons->button(QDialogButtonBox::Save)->text()
                              : buttons->buttons().value(0)->text();
        confirms = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        static_cast<QDialog*>(dialog)->accept();
    });
    const auto chosen = platform::ui::RunFileDialog(
        nullptr, {"txt", "ExportedIMEIs.txt", "IMEI File (*.txt)|*.txt|All Files (*.*)|*.*||", 0x0E,
                  platform::ui::FileDialogKind::Save});
    EXPECT_EQ(title, "Save As");
    EXPECT_EQ(acceptLabel.remove(u'&'), "Save");
    EXPECT_FALSE(confirms);
    EXPECT_EQ(chosen, QDir::currentPath().toStdString() + "/ExportedIMEIs.txt");
}

TEST_F(FileDialogService, TheInitialNameIsOffered)
{
    QString offered;
    WhenModal<QFileDialog>([&](QFileDialog* dialog) {
        // Only the end of the name is compared, since the dialog may put a directory in front of
        // it.
        offered = dialog->selectedFiles().value(0);
        static_cast<QDialog*>(dialog)->accept();
    });
    const auto chosen = platform::ui::RunFileDialog(
        nullptr, {"txt", "ExportedIMEIs.txt", "IMEI File (*.txt)|*.txt|All Files (*.*)|*.*||", 0});
    EXPECT_TRUE(offered.endsWith("ExportedIMEIs.txt"));
    EXPECT_EQ(chosen, QDir::currentPath().toStdString() + "/ExportedIMEIs.txt");
}

class ShellService : public vantrel_test::TempDirTest {};

// Stands in as the URL handler through the slot named "Open", so nothing is launched and every
// opened URL is recorded.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> opened;
public slots:
    void Open(const QUrl& url) { opened.push_back(url); }
};

TEST_F(ShellService, OpensAddressesAndFilesAsUrlsNeverAsCommands)
{
    UrlCatcher catcher;
    for (const char* scheme : {"http", "https", "file"})
        QDesktopServices::setUrlHandler(scheme, &catcher, "Open");
    // A text with a scheme, in any case, is opened as that URL. Any other text, including one with
    // shell punctuation, becomes a file URL under the current directory. An empty text returns
    // false and opens nothing.
    EXPECT_TRUE(platform::ui::ShellOpen("https://signed.example.com/portal?x=1"));
    EXPECT_TRUE(platform::ui::ShellOpen("HTTP://example.org/"));
    EXPECT_TRUE(platform::ui::ShellOpen("IMEI_Log.txt"));
    EXPECT_TRUE(platform::ui::ShellOpen("x; touch pwned"));
    EXPECT_FALSE(platform::ui::ShellOpen("")); // nothing to open
    // The handlers are removed before the ASSERT below, so a failing assertion cannot leave them
    // installed for later tests.
    for (const char* scheme : {"http", "https", "file"})
        QDesktopServices::unsetUrlHandler(scheme);

    const QString here = QDir::currentPath();
    ASSERT_EQ(catcher.opened.size(), 4u);
    EXPECT_EQ(catcher.opened[0], QUrl("https://signed.example.com/portal?x=1"));
    EXPECT_EQ(catcher.opened[1].host(), "example.org");
    EXPECT_EQ(catcher.opened[2], QUrl::fromLocalFile(here + "/IMEI_Log.txt"));
    EXPECT_EQ(catcher.opened[3].toLocalFile(), here + "/x; touch pwned");
    // The file named in the command-like text does not exist, so that text was opened, not run.
    EXPECT_FALSE(QFile::exists("pwned"));
}

TEST(PauseService, SleepsAtLeastAsLongAsAsked)
{
    QElapsedTimer timer;
    timer.start();
    platform::ui::Sleep(30);
    // 29 rather than 30 allows a millisecond of timer rounding.
    EXPECT_GE(timer.elapsed(), 29);
}

TEST(ScopedServices, ReplacesOnlyWhatItIsGivenAndRestoresIt)
{
    const platform::ui::Services real = platform::ui::Current();
    {
        vantrel_test::FakeUi outer;
        const platform::ui::Services faked = platform::ui::Current();
        EXPECT_NE(faked.messageBox, real.messageBox);
        {
            struct Quiet : platform::ui::PauseService {
                void Sleep(unsigned) override {}
            } quiet;
            // Null entries keep whatever is current, so only the pause service is replaced.
            // Leaving each scope restores the services that were current before it.
            const platform::ui::ScopedServices inner({nullptr, nullptr, nullptr, &quiet});
            EXPECT_EQ(platform::ui::Current().pause, &quiet);
            EXPECT_EQ(platform::ui::Current().messageBox, faked.messageBox);
        }
        EXPECT_EQ(platform::ui::Current().pause, faked.pause);
    }
    EXPECT_EQ(platform::ui::Current().messageBox, real.messageBox);
    EXPECT_EQ(platform::ui::Current().fileDialog, real.fileDialog);
    EXPECT_EQ(platform::ui::Current().shell, real.shell);
    EXPECT_EQ(platform::ui::Current().pause, real.pause);
}

TEST(FakeUi, RecordsEverythingAndAnswersFromItsScripts)
{
    vantrel_test::FakeUi ui;
    QWidget owner;
    ui.AnswerNext(IDYES);
    EXPECT_EQ(platform::ui::MessageBox(&owner, "q1", "", MB_YESNO), IDYES);
    // After the one scripted answer is used, a Yes/No box answers IDNO until defaultYesNoAnswer is
    // changed, even with MB_DEFBUTTON2.
    EXPECT_EQ(platform::ui::MessageBox(nullptr, "q2", "", MB_YESNO), IDNO);
    ui.defaultYesNoAnswer = IDYES;
    EXPECT_EQ(platform::ui::MessageBox(nullptr, "q3", "", MB_YESNO | MB_DEFBUTTON2), IDYES);
    {
        const platform::ui::WaitCursor wait;
        EXPECT_EQ(platform::ui::MessageBox(nullptr, "info", "Error", MB_OK), IDOK);
        platform::ui::Sleep(1000);
    }
    // Each message is recorded with its owner, caption, style and whether a wait cursor was up.
    // The pause was recorded as well, with its length.
    ASSERT_EQ(ui.Messages().size(), 4u);
    EXPECT_EQ(ui.Messages()[0].owner, &owner);
    EXPECT_EQ(ui.Messages()[3].caption, "Error");
    EXPECT_EQ(ui.Messages()[3].style, MB_OK);
    EXPECT_TRUE(ui.Messages()[3].waitCursor);
    EXPECT_EQ(ui.MessageTexts(), (std::vector<std::string>{"q1", "q2", "q3", "info"}));
    ASSERT_EQ(ui.Pauses().size(), 1u);
    EXPECT_EQ(ui.Pauses()[0].milliseconds, 1000u);
    EXPECT_TRUE(ui.Pauses()[0].waitCursor);

    ui.ChooseFile("/tmp/a.csr");
    ui.CancelFileDialog();
    // Scripted answers are used in order: first the chosen file, then the cancel. Once the script
    // is used up, the answer is nullopt, and every call is still recorded, even one with an empty
    // request.
    EXPECT_EQ(platform::ui::RunFileDialog(nullptr, {"csr", "*.csr", "f|*.csr||", 0x0E}),
              "/tmp/a.csr");
    EXPECT_EQ(platform::ui::RunFileDialog(nullptr, {}), std::nullopt);
    EXPECT_EQ(platform::ui::RunFileDialog(nullptr, {}), std::nullopt); // script used up
    ASSERT_EQ(ui.FileDialogs().size(), 3u);
    EXPECT_EQ(ui.FileDialogs()[0].defaultExtension, "csr");
    EXPECT_EQ(ui.FileDialogs()[0].flags, 0x0Eu);

    platform::ui::ShellOpen("https://example.org/");
    EXPECT_EQ(ui.ShellOpens(), std::vector<std::string>{"https://example.org/"});
}

} // namespace

#include "UiTest.moc"

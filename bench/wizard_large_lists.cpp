// One measurement of the wizard with a large IMEI list, on a shown window, in a process of
// its own (large_lists runs it once per measurement and reads its peak memory). The real
// frame and pages are walked to Step 4 with an ACS Publisher ID and "Enable Phone
// Manufacturer Caps" ticked (unlimited IMEIs); then the work is started by a click once
// the window is on screen and drawn, and timed until its last drawing reached the screen.
//
//   wizard_large_lists SCENARIO ACS_CERT ACS_KEY ACS_PASS_PHRASE [IMPORT_FILE]
//
// Scenarios: "import" (Import of the file into the editor, then OK), "step5" (Next from
// Step 4 into Step 5), "uncheck" (un-ticking the manufacturer box), "finish" and
// "finish-view" (Finish on Step 5, with "View Certificate Request File" left unticked or
// ticked), "finish-copy" (Finish with the box ticked, then Ctrl+A and Ctrl+C in the result
// area, each read by `xclip -o` as another client would), "step5-copy" (the same in the
// summary, on entering Step 5). The folder holds
// "SSLStoreDefault.txt"; its IMEI list is the one Step 4 starts with. Message boxes are
// answered at once (No to questions), the file dialog chooses IMPORT_FILE, and the editor's
// pauses run as they are, timed on their own.
//
// Output, one line each: "ready PEAK_KB" when the window is shown, then for each timed step
// "step NAME SECONDS PAUSED RETURNED PEAK_KB DETAIL": SECONDS from the click (or key) to the
// end of the last drawing, PAUSED the part of it spent in the mandated pauses, RETURNED when
// the handler returned. "error TEXT" on failure (exit code 1).
#include "core/Capabilities.h"
#include "platform/ui/Ui.h"
#include "wizard/base/DialogPage.h"
#include "wizard/base/ListBox.h"
#include "wizard/controls/ResultText.h"
#include "wizard/pages/CertExtensionDlg.h"
#include "wizard/pages/ConfirmDlg.h"
#include "wizard/pages/ImeiEditorDlg.h"
#include "wizard/VantrelDlg.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Nothing drawn for this long after the work: the window shows its final state.
constexpr auto kQuiet = std::chrono::milliseconds(300);
constexpr int kShowTimeoutMs = 60000;
constexpr const char* kSuccessCaption = "Success!";

enum : int {
    IDC_OUTPUT_FILE = 1034,
    IDC_ACS_KEY = 1020,
    IDC_ACS_CERT = 1022,
    IDC_ACS_PASSWORD = 1023,
    IDC_ACS_YES = 1065,
    IDC_ACS_NO_PASSWORD = 1092,
};

// VANTREL_BENCH_TRACE set: the time of every drawing and of each step's start and end, in
// seconds since the process started, on standard error.
const bool kTrace = std::getenv("VANTREL_BENCH_TRACE") != nullptr;
const Clock::time_point kProcessStart = Clock::now();

double SinceStart(Clock::time_point at)
{
    return std::chrono::duration<double>(at - kProcessStart).count();
}

// Notes when the last drawing ended. Every repaint of a window, asked for by code (repaint)
// or by the event loop (update, expose), is delivered as one of these events, and Qt has
// flushed the drawing to the window system when the delivery returns.
class BenchApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        const bool drawing =
            type == QEvent::UpdateRequest || type == QEvent::Expose || type == QEvent::Paint;
        const bool result = QApplication::notify(receiver, event);
        if (type == QEvent::Paint && !m_bBoxPainted) {
            const auto* widget = qobject_cast<QWidget*>(receiver);
            m_bBoxPainted = widget != nullptr && qobject_cast<QMessageBox*>(widget->window());
        }
        if (drawing) {
            m_lastDrawn = Clock::now();
            if (kTrace)
                std::fprintf(stderr, "drawn %.6f %d %s\n", SinceStart(m_lastDrawn),
                             static_cast<int>(type), receiver->metaObject()->className());
        }
        return result;
    }
    Clock::time_point LastDrawn() const { return m_lastDrawn; }
    // Whether a message box has been painted since the last ForgetBox.
    bool BoxPainted() const { return m_bBoxPainted; }
    void ForgetBox() { m_bBoxPainted = false; }

private:
    Clock::time_point m_lastDrawn{};
    bool m_bBoxPainted = false;
};

// Answers for the person: OK, No to questions, the import file in the file dialog; the
// pauses are the real ones, with the time spent in them added up. The "Success!" box is the
// real one: shown, and closed with a click on its button once it has been drawn.
class BenchUi : public platform::ui::MessageBoxService,
                public platform::ui::FileDialogService,
                public platform::ui::ShellService,
                public platform::ui::PauseService {
public:
    BenchUi(BenchApplication& app, const platform::ui::Services& real)
        : m_app(app), m_realBoxes(real.messageBox), m_realPause(real.pause)
    {
    }
    std::string importFile;
    double pausedSeconds = 0;
    std::vector<std::string> captions;
    Clock::time_point successDrawn{}; // the end of the first drawing of the "Success!" box

    int Show(QWidget* owner, const std::string& text, const std::string& caption,
             unsigned style) override
    {
        captions.push_back(caption);
        if (caption == kSuccessCaption)
            return ShowSuccess(owner, text, caption, style);
        return (style & 0x000Fu) == MB_YESNO ? IDNO : IDOK;
    }
    std::optional<std::string> Run(QWidget*, const platform::ui::FileDialogRequest&) override
    {
        return importFile;
    }
    bool Open(const std::string&) override { return true; }
    void Sleep(unsigned milliseconds) override
    {
        const Clock::time_point start = Clock::now();
        m_realPause->Sleep(milliseconds);
        pausedSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    }

private:
    int ShowSuccess(QWidget* owner, const std::string& text, const std::string& caption,
                    unsigned style)
    {
        // Checked between events: a box painted in an update has been flushed when it is seen.
        m_app.ForgetBox();
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !m_app.BoxPainted() || box->defaultButton() == nullptr)
                return;
            poll.stop();
            QCursor::pos(); // a round trip: the X server has drawn what it was sent
            successDrawn = Clock::now();
            QTest::mouseClick(box->defaultButton(), Qt::LeftButton);
        });
        poll.start(1);
        return m_realBoxes->Show(owner, text, caption, style);
    }

    BenchApplication& m_app;
    platform::ui::MessageBoxService* m_realBoxes;
    platform::ui::PauseService* m_realPause;
};

// The process's peak resident memory so far. getrusage would report at least the peak of
// the process that started this one, which exec hands on as a starting value.
long PeakKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return -1;
}

[[noreturn]] void Fail(const std::string& text, const BenchUi& ui)
{
    std::string shown;
    for (const std::string& caption : ui.captions)
        shown += " [" + caption + "]";
    std::printf("error %s; message boxes:%s\n", text.c_str(), shown.c_str());
    std::fflush(stdout);
    std::_Exit(1);
}

// Runs the event loop until nothing was drawn for kQuiet; the end of the last drawing, or
// `since` when nothing was drawn after it.
Clock::time_point WaitUntilDrawn(const BenchApplication& app, Clock::time_point since)
{
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (Clock::now() - std::max(app.LastDrawn(), since) >= kQuiet)
            loop.quit();
    });
    tick.start(10);
    loop.exec();
    // A round trip to the X server (none offscreen): it has handled every drawing sent.
    QCursor::pos();
    return std::max(app.LastDrawn(), since);
}

void WaitShown(const BenchApplication& app, QWidget* window, const BenchUi& ui)
{
    if (!QTest::qWaitForWindowExposed(window, kShowTimeoutMs))
        Fail("the window was never shown", ui);
    WaitUntilDrawn(app, Clock::now());
}

void Click(const CControlHost& host, int id, const BenchUi& ui)
{
    auto* button = host.Item<QAbstractButton>(id);
    if (button == nullptr)
        Fail("no button " + std::to_string(id), ui);
    QTest::mouseClick(button, Qt::LeftButton);
}

void Type(CDialogPage* page, int id, const std::string& text, const BenchUi& ui)
{
    QWidget* control = page->GetDlgItem(id);
    if (control == nullptr)
        Fail("no field " + std::to_string(id), ui);
    control->setFocus();
    QTest::keyClicks(control, QString::fromStdString(text));
}

// One timed piece of work: from the click to its last drawing.
class Step {
public:
    Step(const char* name, const BenchApplication& app, const BenchUi& ui)
        : m_name(name), m_app(app), m_ui(ui), m_paused(ui.pausedSeconds), m_start(Clock::now())
    {
        if (kTrace)
            std::fprintf(stderr, "begin %s %.6f\n", m_name, SinceStart(m_start));
    }
    void Returned() { m_returned = Clock::now(); }
    double Since(Clock::time_point at) const
    {
        return std::chrono::duration<double>(at - m_start).count();
    }
    void End(const std::string& detail)
    {
        if (m_returned == Clock::time_point{})
            Returned();
        const Clock::time_point end = WaitUntilDrawn(m_app, m_returned);
        if (kTrace)
            std::fprintf(stderr, "end %s returned %.6f drawn %.6f\n", m_name,
                         SinceStart(m_returned), SinceStart(end));
        const auto seconds = [this](Clock::time_point at) {
            return std::chrono::duration<double>(at - m_start).count();
        };
        std::printf("step %s %.6f %.6f %.6f %ld %s\n", m_name, seconds(end),
                    m_ui.pausedSeconds - m_paused, seconds(m_returned), PeakKb(), detail.c_str());
        std::fflush(stdout);
    }

private:
    const char* m_name;
    const BenchApplication& m_app;
    const BenchUi& m_ui;
    double m_paused;
    Clock::time_point m_start;
    Clock::time_point m_returned{};
};

void Ready()
{
    std::printf("ready %ld\n", PeakKb());
    std::fflush(stdout);
}

void Next(CVantrelDlg& frame, int expectedStep, const BenchUi& ui)
{
    Click(frame, CVantrelDlg::IDC_NEXT, ui);
    if (frame.GetStep() != expectedStep)
        Fail("the wizard did not reach Step " + std::to_string(expectedStep), ui);
}

// Steps 1 to 3 with the ACS Publisher ID; on Step 4 the manufacturer box is ticked and a
// capability chosen when none is.
void WalkToStep4(CVantrelDlg& frame, const char* const* acs, const BenchUi& ui)
{
    Type(frame.GetPage(1), IDC_OUTPUT_FILE, "req", ui);
    Next(frame, 2, ui);
    CDialogPage* keys = frame.GetPage(2);
    Click(*keys, IDC_ACS_YES, ui);
    Type(keys, IDC_ACS_CERT, acs[0], ui);
    Type(keys, IDC_ACS_KEY, acs[1], ui);
    Click(*keys, IDC_ACS_NO_PASSWORD, ui);
    Type(keys, IDC_ACS_PASSWORD, acs[2], ui);
    Next(frame, 3, ui);
    Next(frame, 4, ui);
    auto* page = dynamic_cast<CCertExtensionDlg*>(frame.GetPage(4));
    Click(*page, CCertExtensionDlg::IDC_MANUFACTURER_CAPS, ui);
    if (!page->IsDlgButtonChecked(CCertExtensionDlg::IDC_MANUFACTURER_CAPS))
        Fail("the manufacturer box is not ticked", ui);
    if (page->GetSelectedList()->GetCount() == 0)
        Click(*page, CCertExtensionDlg::IDC_CAP_ADD, ui);
}

// The editor from Step 4: Import, then OK (timed until Step 4 shows the new list).
void ImportAndOk(const BenchApplication& app, CDialogPage* page, const BenchUi& ui)
{
    std::optional<Step> ok;
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<CImeiEditorDlg*>(QApplication::activeModalWidget());
        if (editor == nullptr)
            Fail("the editor did not open", ui);
        WaitShown(app, editor, ui);
        Ready();
        Step import("import", app, ui);
        Click(*editor, CImeiEditorDlg::IDC_IMEI_IMPORT, ui);
        const int items = editor->Item<CListBox>(CImeiEditorDlg::IDC_IMEI_LIST)->GetCount();
        import.End("items=" + std::to_string(items));
        ok.emplace("ok", app, ui);
        Click(*editor, IDOK, ui); // Step 4 takes the list when the editor's loop has ended
    });
    Click(*page, CCertExtensionDlg::IDC_EDIT_IMEIS, ui);
    if (!ok)
        Fail("the editor was not run", ui);
    ok->Returned();
    ok->End("items=" + std::to_string(theImeiList.empty() ? 0 : CountItems(theImeiList)));
}

// Next into Step 5, the view box ticked or not; then Finish, timed to the "Success!" box and
// to the last drawing.
void Finish(const BenchApplication& app, CVantrelDlg& frame, bool view, const BenchUi& ui)
{
    Next(frame, 5, ui);
    CDialogPage* page = frame.GetPage(5);
    if (view)
        Click(*page, CConfirmDlg::IDC_VIEW_CSR, ui);
    if (page->IsDlgButtonChecked(CConfirmDlg::IDC_VIEW_CSR) != view)
        Fail("the view box is not as asked", ui);
    WaitShown(app, &frame, ui);
    Ready();
    Step step("finish", app, ui);
    Click(frame, CVantrelDlg::IDC_NEXT, ui);
    step.Returned();
    if (ui.successDrawn == Clock::time_point{})
        Fail("no \"Success!\" box was shown", ui);
    // What the result area shows, looked at without copying it.
    const QTextDocument* shown = page->Item<QPlainTextEdit>(CConfirmDlg::IDC_RESULT)->document();
    const bool request = shown->firstBlock().text().startsWith("Certificate Request:");
    char box[32];
    std::snprintf(box, sizeof box, "box=%.6f", step.Since(ui.successDrawn));
    step.End(std::string(box) + " step=" + std::to_string(frame.GetStep()) +
             " request=" + std::to_string(static_cast<int>(request)) +
             " chars=" + std::to_string(shown->characterCount()));
}

// A key pressed with Ctrl in the result area, timed until `xclip -o -selection SELECTION`, a
// process of its own started when the key's handler returned, has read the whole text (it
// asks the program for it, as any client pasting does) and to the last drawing.
void KeyThenRead(const BenchApplication& app, QWidget* area, Qt::Key key, const char* name,
                 const char* selection, const QByteArray& expected, const BenchUi& ui)
{
    const QString read = QString("xclip-%1.txt").arg(selection);
    QFile::remove(read);
    Step step(name, app, ui);
    QTest::keyClick(area, key, Qt::ControlModifier);
    step.Returned();
    QProcess reader;
    reader.setStandardOutputFile(read);
    QEventLoop loop;
    QObject::connect(&reader, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&reader, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    reader.start("xclip", {"-o", "-selection", selection});
    loop.exec();
    const Clock::time_point readAt = Clock::now();
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
        Fail(std::string("xclip could not read the ") + selection + " selection", ui);
    QFile file(read);
    const bool same = file.open(QIODevice::ReadOnly) && file.readAll() == expected;
    char detail[96];
    std::snprintf(detail, sizeof detail, "read=%.6f bytes=%lld same=%d", step.Since(readAt),
                  static_cast<long long>(file.size()), static_cast<int>(same));
    step.End(detail);
}

// Ctrl+A, then Ctrl+C, in the result area that shows the printed request.
void SelectAllAndCopy(const BenchApplication& app, CDialogPage* page, const BenchUi& ui)
{
    auto* area = page->Item<CResultText>(CConfirmDlg::IDC_RESULT);
    if (area == nullptr)
        Fail("no result area", ui);
    area->setFocus();
    WaitUntilDrawn(app, Clock::now());
    const QByteArray expected = area->Text().toUtf8();
    KeyThenRead(app, area, Qt::Key_A, "selectall", "primary", expected, ui);
    KeyThenRead(app, area, Qt::Key_C, "copy", "clipboard", expected, ui);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fputs("usage: wizard_large_lists "
                   "import|step5|uncheck|finish|finish-view|finish-copy|step5-copy "
                   "ACS_CERT ACS_KEY ACS_PASS_PHRASE [IMPORT_FILE]\n",
                   stderr);
        return 2;
    }
    BenchApplication app(argc, argv);
    QApplication::setCursorFlashTime(0); // a blinking caret would never let the window rest
    BenchUi ui(app, platform::ui::Current());
    ui.importFile = argc > 5 ? argv[5] : "";
    platform::ui::Services services{&ui, &ui, &ui, &ui};
    const platform::ui::ScopedServices scope(services);
    const std::string scenario = argv[1];

    CVantrelDlg frame;
    frame.CreateFrame();
    frame.show();
    frame.activateWindow();
    if (!QTest::qWaitForWindowActive(&frame, kShowTimeoutMs))
        Fail("the frame never became active", ui);
    WalkToStep4(frame, argv + 2, ui);
    CDialogPage* page = frame.GetPage(4);
    WaitShown(app, &frame, ui);

    if (scenario == "import") {
        ImportAndOk(app, page, ui);
    } else if (scenario == "step5") {
        Ready();
        Step step("step5", app, ui);
        Click(frame, CVantrelDlg::IDC_NEXT, ui);
        step.End("step=" + std::to_string(frame.GetStep()));
    } else if (scenario == "uncheck") {
        Ready();
        Step step("uncheck", app, ui);
        Click(*page, CCertExtensionDlg::IDC_MANUFACTURER_CAPS, ui);
        step.End("ticked=" + std::to_string(page->IsDlgButtonChecked(
                                 CCertExtensionDlg::IDC_MANUFACTURER_CAPS)));
    } else if (scenario == "finish" || scenario == "finish-view") {
        Finish(app, frame, scenario == "finish-view", ui);
    } else if (scenario == "finish-copy") {
        Finish(app, frame, true, ui);
        SelectAllAndCopy(app, frame.GetPage(5), ui);
    } else if (scenario == "step5-copy") {
        Next(frame, 5, ui);
        WaitShown(app, &frame, ui);
        Ready();
        SelectAllAndCopy(app, frame.GetPage(5), ui);
    } else {
        Fail("unknown scenario " + scenario, ui);
    }
    std::fflush(stdout);
    // The measurement is printed; tearing a million-item window down is not part of it.
    std::_Exit(0);
}

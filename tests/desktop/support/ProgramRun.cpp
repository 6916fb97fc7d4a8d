/*
 * Runs the program on the GUI thread while a driver on its own thread works it, and carries each
 * of the driver's reads to the GUI thread as a posted event. RunProgram sets g_receiver before the
 * driver starts and clears it after the driver is joined. In between, RunOnGui posts a WorkEvent
 * to that receiver and blocks on a promise that the event fulfils once the work has run. WaitUntil
 * polls a condition this way every 10 ms, and the host lookups prefer a modal dialog of the
 * program to the page and the frame.
 */
#include "desktop/support/ProgramRun.h"

#include "desktop/support/XInput.h"
#include "wizard/base/ControlHost.h"
#include "wizard/base/DialogPage.h"
#include "wizard/VantrelApp.h"
#include "wizard/VantrelDlg.h"

#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QThread>
#include <thread>

namespace vantrel_desktop {
namespace {

// Written on the GUI thread once ExitInstance returns and read on the driver thread, hence atomic;
// RunProgram resets it at the start of each run.
std::atomic<bool> g_programEnded{false};

// A piece of work for the GUI thread, carried by an event: any event loop there, nested ones
// too, delivers it.
class WorkEvent final : public QEvent {
public:
    static constexpr QEvent::Type kType = QEvent::User;
    // Holds only references: they stay valid because RunOnGui waits on the promise's future before
    // its own arguments go out of scope.
    WorkEvent(const std::function<void()>& work, std::promise<void>& done)
        : QEvent(kType), m_work(work), m_done(done)
    {
    }
    void Run()
    {
        m_work();
        // Fulfilled only after the work has run, so the waiting driver sees everything the work
        // did.
        m_done.set_value();
    }

private:
    const std::function<void()>& m_work;
    std::promise<void>& m_done;
};

class WorkReceiver final : public QObject {
public:
    bool event(QEvent* event) override
    {
        if (event->type() != WorkEvent::kType)
            return QObject::event(event);
        static_cast<WorkEvent*>(event)->Run();
        return true;
    }
};

// The receiver of the program's run, made on the GUI thread.
std::atomic<WorkReceiver*> g_receiver{nullptr};

constexpr std::chrono::milliseconds kPollEvery{10};

// The program's modal dialog on top of the frame, or none.
QWidget* TopModal()
{
    QWidget* modal = QApplication::activeModalWidget();
    // The frame itself is excluded, so this gives null while only the frame is up.
    return modal != nullptr && modal != ProgramTest::Frame() ? modal : nullptr;
}

// Whose control `controlId` is: the program's own modal dialog when it has one of that id,
// else the current page, else the frame.
CControlHost* HostOf(int controlId)
{
    // dynamic_cast because the modal window need not be a CControlHost: a message box gives null
    // and is skipped, as is a null page or frame.
    for (CControlHost* host : {dynamic_cast<CControlHost*>(TopModal()),
                               static_cast<CControlHost*>(ProgramTest::CurrentPage()),
                               static_cast<CControlHost*>(ProgramTest::Frame())}) {
        if (host != nullptr && host->GetDlgItem(controlId) != nullptr)
            return host;
    }
    return nullptr;
}

// Closes the dialog on top, or ends the frame when none is left; false once nothing runs.
bool CloseTopWindow()
{
    // done(Rejected) ends the dialog's own exec loop, so the handler that opened it goes on and
    // may open the next one.
    return OnGui([] {
        if (QWidget* modal = TopModal()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->done(QDialog::Rejected);
            else
                modal->close();
            return true;
        }
        if (CVantrelDlg* frame = ProgramTest::Frame()) {
            frame->done(0);
            return true;
        }
        return false;
    });
}

// A driver that stopped early leaves dialogs open: they go, one at a time, as each handler
// that opened one may open the next.
void EndLeftOverProgram()
{
    // Each pass closes one window, then gives the program up to 500 ms to end; all passes together
    // stop at kDeadline (20 s).
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (!g_programEnded && std::chrono::steady_clock::now() < deadline) {
        CloseTopWindow();
        WaitUntil([] { return g_programEnded.load(); }, std::chrono::milliseconds(500));
    }
}

} // namespace

void RunOnGui(const std::function<void()>& work)
{
    // Posting from the GUI thread and then waiting would never return, because the event could
    // only be delivered after the wait.
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
        work();
        return;
    }
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    // Read once: it is null before RunProgram sets it and after it clears it, and then the work
    // does not run, so OnGui returns a default-constructed result.
    WorkReceiver* receiver = g_receiver;
    if (receiver == nullptr) {
        ADD_FAILURE() << "no program runs to do the work";
        return;
    }
    // postEvent takes ownership of the event and deletes it after delivery; any event loop on the
    // GUI thread delivers it, a nested modal one included.
    QCoreApplication::postEvent(receiver, new WorkEvent(work, done));
    finished.wait();
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The condition is asked before the deadline is checked, so it is asked at least once even
        // with a zero timeout; a 500 ms timeout allows about 50 asks.
        if (OnGui([&condition] { return condition(); }))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kPollEvery);
    }
}

void ProgramTest::RunProgram(const std::function<void()>& driver)
{
    g_programEnded = false;
    // Made on the GUI thread, so events posted to it are delivered there; it stays alive on this
    // stack until after the join.
    WorkReceiver receiver;
    g_receiver = &receiver;
    std::atomic<bool> driverDone{false};
    std::thread driverThread([&] {
        driver();
        // A driver that returned early leaves the GUI thread inside the program's loops; closing
        // its windows lets InitInstance return.
        if (!g_programEnded) {
            ADD_FAILURE() << "the driver left the program running";
            EndLeftOverProgram();
        }
        driverDone = true;
    });

    // As main() does.
    theApp.InitInstance();
    theApp.ExitInstance();
    // Set only after ExitInstance, so a true ProgramEnded means the program's cleanup has also
    // finished.
    g_programEnded = true;

    // The driver may still ask the GUI thread for answers.
    while (!driverDone)
        QCoreApplication::processEvents(QEventLoop::AllEvents,
                                        static_cast<int>(kPollEvery.count()));
    // The loop above keeps delivering the driver's RunOnGui posts after the program's own loops
    // have ended; without it the driver would block on its future and this join would never
    // return.
    driverThread.join();
    // Cleared after the join, so a later RunOnGui fails instead of posting to a receiver that is
    // about to be destroyed.
    g_receiver = nullptr;
}

CVantrelDlg* ProgramTest::Frame()
{
    return dynamic_cast<CVantrelDlg*>(theApp.m_pMainWnd);
}

CDialogPage* ProgramTest::CurrentPage()
{
    CVantrelDlg* frame = Frame();
    if (frame == nullptr)
        return nullptr;
    // Step 6 still shows Step 5.
    return frame->GetPage(frame->GetStep() == 6 ? 5 : frame->GetStep());
}

QWidget* ProgramTest::Control(int controlId)
{
    CControlHost* host = HostOf(controlId);
    return host != nullptr ? host->GetDlgItem(controlId) : nullptr;
}

int ProgramTest::Step()
{
    return OnGui([] {
        const CVantrelDlg* frame = Frame();
        return frame != nullptr ? frame->GetStep() : 0;
    });
}

bool ProgramTest::WaitForStep(int step)
{
    return WaitUntil([step] {
        CVantrelDlg* frame = Frame();
        const CDialogPage* page = CurrentPage();
        // Also requires that no modal window is on top and that the frame is active, so the next
        // keys reach the page and not a dialog.
        return frame != nullptr && frame->GetStep() == step && page != nullptr &&
               page->isVisible() && TopModal() == nullptr && frame->isActiveWindow();
    });
}

bool ProgramTest::WaitForFocus(int controlId)
{
    return WaitUntil([controlId] {
        QWidget* control = Control(controlId);
        return control != nullptr && QApplication::focusWidget() == control &&
               control->isActiveWindow();
    });
}

bool ProgramTest::WaitForModal(const char* className)
{
    return WaitUntil([className] {
        QWidget* modal = TopModal();
        // inherits follows the meta-object class hierarchy, so a subclass of the named class also
        // matches.
        return modal != nullptr && modal->inherits(className) && modal->isVisible() &&
               modal->isActiveWindow();
    });
}

bool ProgramTest::WaitForNoModal()
{
    return WaitUntil([] { return TopModal() == nullptr; });
}

QString ProgramTest::ModalTitle()
{
    return OnGui([] {
        const QWidget* modal = TopModal();
        return modal != nullptr ? modal->windowTitle() : QString();
    });
}

QString ProgramTest::ModalXTitle()
{
    const unsigned long window = OnGui([] {
        QWidget* modal = TopModal();
        return modal != nullptr ? static_cast<unsigned long>(modal->winId()) : 0UL;
    });
    // The window id is read on the GUI thread, but xprop runs here on the driver thread, so the
    // GUI is not held while it runs.
    return window != 0 ? XWindowTitle(window) : QString();
}

QString ProgramTest::ModalText()
{
    return OnGui([] {
        const auto* box = qobject_cast<const QMessageBox*>(TopModal());
        return box != nullptr ? box->text() : QString();
    });
}

QString ProgramTest::FocusName()
{
    return OnGui([] {
        const QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr)
            return QStringLiteral("nothing");
        // The result reads "name class in title"; with no focus widget it is "nothing".
        return focus->objectName() + u' ' + QString::fromLatin1(focus->metaObject()->className()) +
               QStringLiteral(" in ") + focus->window()->windowTitle();
    });
}

std::string ProgramTest::Text(int controlId)
{
    return OnGui([controlId] {
        const CControlHost* host = HostOf(controlId);
        return host != nullptr ? host->GetDlgItemText(controlId) : std::string();
    });
}

bool ProgramTest::IsChecked(int controlId)
{
    return OnGui([controlId] {
        const CControlHost* host = HostOf(controlId);
        return host != nullptr && host->IsDlgButtonChecked(controlId);
    });
}

bool ProgramTest::WaitForText(int controlId, const std::string& text)
{
    return WaitUntil([controlId, &text] {
        const CControlHost* host = HostOf(controlId);
        return host != nullptr && host->GetDlgItemText(controlId) == text;
    });
}

bool ProgramTest::ProgramEnded()
{
    return g_programEnded;
}

} // namespace vantrel_desktop

// The real program on a real X server: a test runs the wizard exactly as main() does, on the
// GUI thread, while a driver on a thread of its own works it with real X input (XInput.h) and
// reads the widgets' state on the GUI thread. The driver never blocks the GUI: a message box
// or file dialog that the program opens runs its own loop, and the driver keeps going.
#pragma once

#include "support/TempDir.h"

#include <chrono>
#include <functional>
#include <QString>
#include <string>
#include <type_traits>

class CDialogPage;
class CVantrelDlg;
class QWidget;

namespace vantrel_desktop {

// Long enough for a loaded CI machine; a condition that holds arrives much sooner.
inline constexpr std::chrono::milliseconds kDeadline{20000};

// Runs `work` on the GUI thread (also while it sits in a nested modal loop) and returns when
// it is done; on the GUI thread itself it simply calls it.
void RunOnGui(const std::function<void()>& work);

// RunOnGui for a function with a result.
template <class Function> auto OnGui(Function function) -> decltype(function())
{
    if constexpr (std::is_void_v<decltype(function())>) {
        RunOnGui(function);
    } else {
        decltype(function()) result{};
        RunOnGui([&] { result = function(); });
        return result;
    }
}

// Asks `condition` on the GUI thread until it holds or `timeout` has passed; true when it held.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = kDeadline);

class ProgramTest : public vantrel_test::TempDirTest {
public:
    // GUI thread only: the frame while it runs, the current page, a control by id (as Text
    // finds it).
    static CVantrelDlg* Frame();
    static CDialogPage* CurrentPage();
    static QWidget* Control(int controlId);

protected:
    // Runs the program in the test's folder with `driver` beside it. The driver ends the
    // program as a person does; when it returns without having done so (a failed check), the
    // open dialogs are closed and the program is ended for it.
    void RunProgram(const std::function<void()>& driver);

    // The rest is for the driver; each reads on the GUI thread.

    // The frame's step (1 to 6), or 0 while no frame runs.
    static int Step();
    // Waits until the frame shows `step` and has the keyboard focus.
    static bool WaitForStep(int step);
    // Waits until the control `controlId` of the current page (or, inside a modal dialog of
    // the program, of that dialog) has the keyboard focus in the active window.
    static bool WaitForFocus(int controlId);
    // Waits until a modal window whose class inherits `className` ("QMessageBox", "QFileDialog",
    // "CImeiEditorDlg") is up and has the keyboard focus; then until none is up.
    static bool WaitForModal(const char* className);
    static bool WaitForNoModal();
    // The modal window on top: its title in Qt, its title on the X server, its text (a message
    // box's text).
    static QString ModalTitle();
    static QString ModalXTitle();
    static QString ModalText();

    // Which widget has the keyboard focus: its object name (a control's id) and class, for
    // messages.
    static QString FocusName();

    // A control's text (8-bit, as the pages read it) and check state: of the modal dialog of the
    // program when one is up and holds the id, else of the current page, else of the frame.
    static std::string Text(int controlId);
    static bool IsChecked(int controlId);
    // Waits until the control's text is `text`.
    static bool WaitForText(int controlId, const std::string& text);

    // Whether the program has ended (the frame's modal loop is over).
    static bool ProgramEnded();

    std::string Path(const std::string& name) const { return (Dir() / name).string(); }
};

} // namespace vantrel_desktop

// Gives the keyboard back to the window below a modal dialog once the dialog has gone.
#pragma once

#include <QPointer>
#include <QWidget>

namespace platform::ui {

// Made just before a modal loop starts: keeps the active window and the control in it that has
// the focus (or, when no window is active, the window of `owner`). When it goes, after the loop,
// that window is activated again and the control takes the focus back. A window manager would
// do the first; without one the X server hands the focus of a closed dialog to the root window,
// and keys then go to whatever window the pointer is over (none of the program's unless the
// pointer happens to be on it).
class FocusReturn {
public:
    explicit FocusReturn(QWidget* owner = nullptr);
    ~FocusReturn();
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

private:
    QPointer<QWidget> m_pWindow;
    QPointer<QWidget> m_pControl;
};

} // namespace platform::ui

#include "platform/ui/FocusReturn.h"

#include <QApplication>

namespace platform::ui {

FocusReturn::FocusReturn(QWidget* owner)
    : m_pWindow(QApplication::activeWindow() != nullptr ? QApplication::activeWindow()
                : owner != nullptr                      ? owner->window()
                                                        : nullptr),
      m_pControl(m_pWindow != nullptr ? m_pWindow->focusWidget() : nullptr)
{
}

FocusReturn::~FocusReturn()
{
    // A window that closed with the dialog (or because of it) takes nothing back.
    if (m_pWindow.isNull() || !m_pWindow->isVisible())
        return;
    m_pWindow->activateWindow();
    // The dialog's work may have hidden or disabled the control: the window's own focus
    // then stays where Qt put it.
    if (!m_pControl.isNull() && m_pControl->window() == m_pWindow && m_pControl->isVisible() &&
        m_pControl->isEnabled())
        m_pControl->setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace platform::ui

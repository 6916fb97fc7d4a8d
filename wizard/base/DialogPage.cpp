#include "wizard/base/DialogPage.h"

#include <QFont>

#include <algorithm>
#include <QFocusEvent>
#include <QKeyEvent>

CDialogPage::CDialogPage() : QWidget(nullptr), CControlHost(this)
{
    // The pages are laid out in pixels, so their font is sized in pixels too: the layout then
    // holds whatever the screen's resolution.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    setFont(font);
}

bool CDialogPage::Create(QWidget* parent)
{
    setParent(parent);
    hide();
    const std::span<const ControlSpec> controls = Controls();
    CreateControls(controls);
    // Big enough for its controls until the frame gives it its place.
    if (!testAttribute(Qt::WA_Resized)) {
        QRect bounds;
        for (const ControlSpec& control : controls)
            bounds |= control.geometry;
        resize(std::max(1, bounds.right() + 1), std::max(1, bounds.bottom() + 1));
    }
    OnInitDialog(); // its answer is about the focus, not about the page's existence
    return true;
}

void CDialogPage::keyPressEvent(QKeyEvent* event)
{
    // Enter presses the page's focused push button; otherwise Enter and Esc must neither end
    // the page nor reach the frame.
    if (!DispatchDialogKey(
            this, event, [this] { OnOK(); }, [this] { OnCancel(); }))
        QWidget::keyPressEvent(event);
}

void CDialogPage::focusInEvent(QFocusEvent* event)
{
    // The page window itself shows no focus: what is typed goes to its first control.
    QWidget::focusInEvent(event);
    FocusFirstControl(this);
}

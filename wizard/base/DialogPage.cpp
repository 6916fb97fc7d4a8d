#include "wizard/base/DialogPage.h"

#include <algorithm>
#include <QKeyEvent>

CDialogPage::CDialogPage() : QWidget(nullptr), CControlHost(this)
{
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
        for (const ControlSpec& spec : controls)
            bounds |= spec.geometry;
        resize(std::max(1, bounds.right() + 1), std::max(1, bounds.bottom() + 1));
    }
    OnInitDialog(); // its answer is about the focus, not about the page's existence
    return true;
}

void CDialogPage::keyPressEvent(QKeyEvent* event)
{
    // Enter and Esc must neither end the page nor reach the frame.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OnOK();
        event->accept();
        return;
    case Qt::Key_Escape:
        OnCancel();
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

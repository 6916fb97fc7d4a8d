#include "wizard/base/DialogWindow.h"

#include <QKeyEvent>

CDialogWindow::CDialogWindow(QWidget* parent) : QDialog(parent), CControlHost(this)
{
}

void CDialogWindow::keyPressEvent(QKeyEvent* event)
{
    if (!DispatchDialogKey(
            this, event, [this] { OnOK(); }, [this] { OnCancel(); }))
        QDialog::keyPressEvent(event);
}

void CDialogWindow::reject()
{
    OnCancel();
}

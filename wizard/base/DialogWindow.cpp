/*
 * Joins QDialog with the control host. Enter and Esc go through DispatchDialogKey, each rejection
 * only runs OnCancel, and exec restores the earlier focus once its loop ends.
 */
#include "wizard/base/DialogWindow.h"

#include "platform/ui/FocusReturn.h"

#include <QKeyEvent>

CDialogWindow::CDialogWindow(QWidget* parent) : QDialog(parent), CControlHost(this)
{
}

int CDialogWindow::exec()
{
    const platform::ui::FocusReturn focusBack(parentWidget());
    return QDialog::exec();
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

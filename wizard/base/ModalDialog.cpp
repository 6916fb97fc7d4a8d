#include "wizard/base/ModalDialog.h"

#include "platform/ui/Ui.h"
#include "wizard/Text.h"

#include <QKeyEvent>

CModalDialog::CModalDialog(QWidget* parent, const std::string& caption, const QSize& size)
    : QDialog(parent), CControlHost(this)
{
    setWindowTitle(ToQt(caption));
    // The controls stand at fixed pixels: a larger box shows bare room, a smaller one hides
    // them (OK and Cancel first), so the window manager may neither resize nor maximise it.
    setFixedSize(size);
    setModal(true);
}

int CModalDialog::DoModal()
{
    if (!m_bCreated) {
        m_bCreated = true;
        CreateControls(Controls());
        OnClicked(IDOK, [this] { OnOK(); });
        OnClicked(IDCANCEL, [this] { OnCancel(); });
    }
    OnInitDialog();
    return exec() == IDOK ? IDOK : IDCANCEL;
}

void CModalDialog::EndDialog(int result)
{
    done(result);
}

void CModalDialog::keyPressEvent(QKeyEvent* event)
{
    // As in a Windows dialog, Enter on a focused push button is that button's click.
    if (!DispatchDialogKey(
            this, event, [this] { OnOK(); }, [this] { OnCancel(); }))
        QDialog::keyPressEvent(event);
}

void CModalDialog::reject()
{
    // Esc, the close box and the window manager's close all mean Cancel.
    OnCancel();
}

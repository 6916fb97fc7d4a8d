#include "wizard/base/ModalDialog.h"

#include "platform/ui/Ui.h"
#include "wizard/Text.h"

CModalDialog::CModalDialog(QWidget* parent, const std::string& caption, const QSize& size)
    : CDialogWindow(parent)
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

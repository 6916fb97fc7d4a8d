// A modal dialog (the IMEI editor, the About box) built from a control table. Enter and the
// button with id IDOK run OnOK; Esc and the button with id IDCANCEL run OnCancel.
#pragma once

#include "wizard/base/DialogWindow.h"

#include <span>
#include <string>

class CModalDialog : public CDialogWindow {
    Q_OBJECT
public:
    CModalDialog(QWidget* parent, const std::string& caption, const QSize& size);
    // Creates the controls (first call only), runs OnInitDialog and the modal loop;
    // IDOK or IDCANCEL.
    int DoModal();

protected:
    virtual std::span<const ControlSpec> Controls() const = 0;
    virtual bool OnInitDialog() { return true; }
    void OnOK() override { EndDialog(1); }
    void OnCancel() override { EndDialog(2); }
    void EndDialog(int result);

private:
    bool m_bCreated = false;
};

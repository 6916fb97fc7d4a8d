// A modal dialog (the IMEI editor, the About box) built from a control table. Enter and the
// button with id IDOK run OnOK; Esc and the button with id IDCANCEL run OnCancel.
#pragma once

#include "wizard/base/ControlHost.h"

#include <QDialog>
#include <span>
#include <string>

class CModalDialog : public QDialog, public CControlHost {
    Q_OBJECT
public:
    CModalDialog(QWidget* parent, const std::string& caption, const QSize& size);
    // Creates the controls (first call only), runs OnInitDialog and the modal loop;
    // IDOK or IDCANCEL.
    int DoModal();

protected:
    virtual std::span<const ControlSpec> Controls() const = 0;
    virtual bool OnInitDialog() { return true; }
    virtual void OnOK() { EndDialog(1); }
    virtual void OnCancel() { EndDialog(2); }
    void EndDialog(int result);
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    bool m_bCreated = false;
};

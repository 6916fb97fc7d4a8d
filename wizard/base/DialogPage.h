// A step page: a child window laid on the frame, created hidden from its control table.
// Enter presses a focused push button of the page; otherwise Enter and Esc do nothing on a
// page. Given the focus, the page hands it to its first control.
#pragma once

#include "wizard/base/ControlHost.h"

#include <QWidget>
#include <span>

class CDialogPage : public QWidget, public CControlHost {
    Q_OBJECT
public:
    CDialogPage();
    // Creates the page window as a hidden child of `parent` from Controls(), then runs
    // OnInitDialog. True when the page exists.
    virtual bool Create(QWidget* parent);

protected:
    virtual std::span<const ControlSpec> Controls() const = 0;
    virtual bool OnInitDialog() { return true; }
    virtual void OnOK() {}
    virtual void OnCancel() {}
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
};

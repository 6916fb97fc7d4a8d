// A top-level dialog built from a control table, with the dialog keys of the whole program:
// Enter on a focused push button presses it, any other Enter runs OnOK, and Esc runs
// OnCancel. Once its modal loop ends, the window below has the keyboard again.
#pragma once

#include "wizard/base/ControlHost.h"

#include <QDialog>

class CDialogWindow : public QDialog, public CControlHost {
    Q_OBJECT
public:
    explicit CDialogWindow(QWidget* parent);
    // The modal loop; the window and control that had the focus before take it back after.
    int exec() override;

protected:
    virtual void OnOK() = 0;
    virtual void OnCancel() = 0;
    void keyPressEvent(QKeyEvent* event) override;
    // Esc, and every other close that the dialog reports as a rejection, means Cancel.
    void reject() override;
};

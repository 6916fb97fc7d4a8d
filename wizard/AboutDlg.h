// The About box: the program's icon, a line naming its maker, and OK.
#pragma once

#include "wizard/base/ModalDialog.h"

#include <span>

class CAboutDlg : public CModalDialog {
    Q_OBJECT
public:
    enum : int { IDC_ICON = 1200, IDC_MAKER = 1201 };

    explicit CAboutDlg(QWidget* parent = nullptr);

protected:
    std::span<const ControlSpec> Controls() const override;
    bool OnInitDialog() override;
};

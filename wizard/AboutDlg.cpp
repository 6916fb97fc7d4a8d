/*
 * Builds the About box from a fixed control table: Controls hands the base class that table, and
 * OnInitDialog then puts the program's pixmap into the icon label and the maker string into the
 * text line.
 */
#include "wizard/AboutDlg.h"

#include "platform/ui/Ui.h"
#include "resources/StringTable.h"
#include "wizard/AppIcon.h"

#include <QLabel>
#include <QPixmap>
#include <QRect>
#include <QSize>

namespace {

constexpr ControlSpec kControls[] = {
    {CAboutDlg::IDC_ICON, ControlKind::Static, "", QRect(16, 16, 32, 32), CS_NONE},
    {CAboutDlg::IDC_MAKER, ControlKind::Static, "", QRect(64, 20, 300, 24), CS_NONE},
    {IDOK, ControlKind::PushButton, "OK", QRect(290, 64, 75, 26), CS_DEFAULT},
};

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : CModalDialog(parent, "About Vantrel", QSize(380, 104))
{
}

std::span<const ControlSpec> CAboutDlg::Controls() const
{
    return kControls;
}

bool CAboutDlg::OnInitDialog()
{
    // The icon is set only when Item finds the control as a label.
    if (auto* icon = Item<QLabel>(IDC_ICON))
        icon->setPixmap(VantrelPixmap());
    SetDlgItemText(IDC_MAKER, resources::LoadString(resources::IDS_MAKER));
    return true;
}

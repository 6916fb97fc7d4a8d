#include "wizard/controls/HyperLink.h"

#include "core/StringFunctions.h"
#include "platform/ui/Ui.h"
#include "resources/StringTable.h"
#include "wizard/controls/ColorRef.h"
#include "wizard/Text.h"

#include <QFont>
#include <QMouseEvent>
#include <QPalette>

CHyperLink::CHyperLink(QWidget* parent) : QLabel(parent), m_crText(kDefaultTextColor)
{
    // The address is the label's own text, so it must not be read as markup.
    setTextFormat(Qt::PlainText);
    setAutoFillBackground(false);
    setCursor(Qt::PointingHandCursor);

    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, FromColorRef(m_crText));
    setPalette(colors);

    // Only the underline is set here: family and size keep following the dialog's font.
    QFont underlined;
    underlined.setUnderline(true);
    setFont(underlined);
}

void CHyperLink::OnClicked()
{
    if (m_strURL.empty())
        m_strURL = FromQt(text());
    if (platform::ui::ShellOpen(m_strURL))
        return;
    // Without a browser the click would do nothing: the user is given the address instead.
    const std::string message =
        FormatText(resources::LoadString(resources::IDS_NO_BROWSER).c_str(), m_strURL.c_str());
    platform::ui::MessageBox(window(), message, resources::LoadString(resources::IDS_ERROR),
                             MB_OK | MB_ICONEXCLAMATION);
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        OnClicked();
}

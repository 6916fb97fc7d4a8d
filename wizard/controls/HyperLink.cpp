#include "wizard/controls/HyperLink.h"

#include "platform/ui/Ui.h"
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
    // Whether the shell could open it is not examined: a dead link simply does nothing.
    platform::ui::ShellOpen(m_strURL);
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        OnClicked();
}

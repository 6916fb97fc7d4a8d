#include "wizard/controls/SummaryText.h"

#include <QPalette>

namespace {

constexpr unsigned kDefaultColor = 0x00648C32; // RGB(50,140,100)

unsigned MakeColorRef(int red, int green, int blue)
{
    return (static_cast<unsigned>(red) & 0xFFu) | ((static_cast<unsigned>(green) & 0xFFu) << 8) |
           ((static_cast<unsigned>(blue) & 0xFFu) << 16);
}

} // namespace

CSummaryText::CSummaryText(QWidget* parent) : QPlainTextEdit(parent), m_crText(kDefaultColor)
{
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The parent's background shows through: neither the scroll area nor its viewport paints.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    setPalette(colors);
    ApplyColor();
}

void CSummaryText::SetColor(int red, int green, int blue)
{
    SetColor(MakeColorRef(red, green, blue));
}

void CSummaryText::SetColor(unsigned colorref)
{
    m_crText = colorref;
    ApplyColor();
}

void CSummaryText::ApplyColor()
{
    QPalette colors = palette();
    const QColor color(static_cast<int>(m_crText & 0xFFu),
                       static_cast<int>((m_crText >> 8) & 0xFFu),
                       static_cast<int>((m_crText >> 16) & 0xFFu));
    colors.setColor(QPalette::Text, color);
    setPalette(colors);
}

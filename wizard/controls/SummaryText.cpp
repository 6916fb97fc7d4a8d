/*
 * Shows read-only plain text in a colour of its own over the parent's background. The constructor
 * makes the control read-only, frameless and transparent, then applies the stored colour. Both
 * SetColor overloads end in ApplyColor, which writes the stored 0x00BBGGRR value into the
 * palette's Text role.
 */
#include "wizard/controls/SummaryText.h"

#include "wizard/controls/ColorRef.h"

#include <QPalette>

namespace {

// Packs red into the low byte, green into the next and blue into the third. For example, (255, 0,
// 16) gives 0x001000FF.
unsigned MakeColorRef(int red, int green, int blue)
{
    // The masks keep only the low 8 bits of each component, so a red of 300 (0x12C) becomes 0x2C.
    return (static_cast<unsigned>(red) & 0xFFu) | ((static_cast<unsigned>(green) & 0xFFu) << 8) |
           ((static_cast<unsigned>(blue) & 0xFFu) << 16);
}

} // namespace

CSummaryText::CSummaryText(QWidget* parent) : QPlainTextEdit(parent), m_crText(kDefaultTextColor)
{
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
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
    // The palette is read back from the widget, so the transparent Base role set in the
    // constructor is kept when Text changes.
    QPalette colors = palette();
    colors.setColor(QPalette::Text, FromColorRef(m_crText));
    setPalette(colors);
}

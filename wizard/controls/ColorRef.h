// Colours as the controls keep them: a COLORREF, 0x00BBGGRR.
#pragma once

#include <QColor>

// RGB(50,140,100), the colour of links and summary texts.
inline constexpr unsigned kDefaultTextColor = 0x00648C32;

inline QColor FromColorRef(unsigned colorref)
{
    return {static_cast<int>(colorref & 0xFFu), static_cast<int>((colorref >> 8) & 0xFFu),
            static_cast<int>((colorref >> 16) & 0xFFu)};
}

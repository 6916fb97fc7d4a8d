// Conversions at the boundary between the 8-bit texts of the program's logic and Qt's
// strings, and the one white-space trim that the pages use.
#pragma once

#include <QString>
#include <string>

// 8-bit text (the local code page, UTF-8 here) to a Qt string, and back.
inline QString ToQt(const std::string& text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string FromQt(const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// Removes blank, tab, LF, CR, vertical tab and form feed from both ends (and nothing else:
// unlike QString::trimmed, a no-break space stays).
inline std::string TrimWhite(const std::string& text)
{
    const char* const white = " \t\n\r\v\f";
    const std::size_t first = text.find_first_not_of(white);
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(white);
    return text.substr(first, last - first + 1);
}

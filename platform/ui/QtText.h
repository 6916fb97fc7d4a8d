// 8-bit text (the local code page, UTF-8 here) to a Qt string, and back: the one pair of
// conversions at the boundary between the program's texts and Qt's.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>

inline QString ToQt(const std::string& text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string FromQt(const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

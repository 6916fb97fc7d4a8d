/*
 * Makes a settings entry from a line split by SplitKeyValue or from given texts, and renders it
 * back as a line whose size GetTextLength predicts for the reserve.
 */
#include "core/ConfigEntry.h"

#include "core/StringFunctions.h"

#include <utility>

CConfigEntry::CConfigEntry(const std::string& line)
{
    auto [key, value] = SplitKeyValue(line);
    m_pszKey = std::move(key);
    m_pszValue = std::move(value);
}

CConfigEntry::CConfigEntry(std::string key, std::string value)
    : m_pszKey(std::move(key)), m_pszValue(std::move(value))
{
}

std::string CConfigEntry::FormatLine() const
{
    std::string line;
    line.reserve(GetTextLength());
    line += m_pszKey;
    line += '=';
    line += m_pszValue;
    line += '\n';
    return line;
}

std::size_t CConfigEntry::GetTextLength() const
{
    // For key "CN" and value "x": 2 + 1 + 2 = 5, the length of "CN=x\n".
    return m_pszKey.size() + m_pszValue.size() + 2;
}

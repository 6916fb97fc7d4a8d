// One line of a settings text: a key, "=" and a value.
#pragma once

#include <cstddef>
#include <string>

class CConfigEntry {
public:
    // Key and value of a settings line, split at its first "=".
    explicit CConfigEntry(const std::string& line);
    CConfigEntry(std::string key, std::string value);
    virtual ~CConfigEntry() = default;

    // The texts are the entry's own; callers may change them in place (the generator trims them).
    std::string& GetKey() { return m_pszKey; }
    const std::string& GetKey() const { return m_pszKey; }
    std::string& GetValue() { return m_pszValue; }
    const std::string& GetValue() const { return m_pszValue; }
    void SetValue(const std::string& value) { m_pszValue = value; }

    // "key=value\n"
    std::string FormatLine() const;
    // Key length plus value length plus 2, for the "=" and the line end.
    std::size_t GetTextLength() const;

private:
    std::string m_pszKey;
    std::string m_pszValue;
};

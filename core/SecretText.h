// Pass phrases held as texts for a moment, overwritten before their memory is given back.
#pragma once

#include <string>
#include <utility>

// Overwrites every character of the text, then empties it.
void WipeSecret(std::string& secret);

// A secret (a pass phrase read from a field), wiped when it goes out of scope.
class CSecretText {
public:
    explicit CSecretText(std::string text) : m_strText(std::move(text)) {}
    ~CSecretText() { WipeSecret(m_strText); }
    CSecretText(const CSecretText&) = delete;
    CSecretText& operator=(const CSecretText&) = delete;

    const std::string& Get() const { return m_strText; }

private:
    std::string m_strText;
};

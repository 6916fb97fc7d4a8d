// The IMEI editor's text rules, apart from the list they work on: the syntax of an IMEI.
#pragma once

#include <cstddef>
#include <string>

namespace imei {

inline constexpr std::size_t kMinLength = 15;
inline constexpr std::size_t kMaxLength = 20;

bool IsImeiChar(char c);
// True when every character is a digit or a dash (also for the empty text).
bool IsImeiText(const std::string& text);
// The syntax of an IMEI: 15 to 20 digits; or 8 digits, a dash, 6 digits, a dash and up to 4
// digits; or 8 digits, a dash, 6 digits, a dash, 1 digit, a dash and 2 digits. The text is
// taken as it is (not trimmed).
bool IsValidImei(const std::string& text);

} // namespace imei

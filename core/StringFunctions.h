// String functions on which the settings model's matching rests, the one white-space trim
// of the program, and printf-style formatting of the string table's texts.
#pragma once

#include <string>
#include <string_view>
#include <utility>

// Blank, tab, LF, CR, vertical tab and form feed: the white space that trims remove.
inline constexpr const char* kWhiteSpace = " \t\n\r\v\f";

// Removes every character of `set` from both ends of `text`, in place.
void TrimChars(std::string& text, const char* set);
// Removes every character of `set` from the end of `text`, in place.
void TrimTrailingChars(std::string& text, const char* set);
// The text without white space at either end (and nothing else: unlike QString::trimmed,
// a no-break space stays).
std::string TrimWhite(std::string_view text);
// The same as a view into `text`, for texts too long to copy (lists of a million IMEIs).
std::string_view TrimWhiteView(std::string_view text);

// 0 when the two names are equal after trimming " ,[]" from both ends of each, 1 otherwise.
int CompareTrimmed(const char* a, const char* b);

// The text before the first "=" and the text after it; a line without "=" is all key.
std::pair<std::string, std::string> SplitKeyValue(const std::string& line);

// Reads a number as atoi does: leading white space, an optional sign, the decimal digits up
// to the first other character (no digits: 0); held to the 32-bit range instead of overflowing.
int ParseAtoi(const std::string& text);

// Index of the first "," at or after `start`; the text's length when there is none;
// -1 when `start` is already the end of the text.
int FindNextComma(const std::string& text, int start);

// The text that printf would print for `format` and the arguments.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// String functions on which the settings model's matching rests.
#pragma once

#include <string>
#include <utility>

// Removes every character of `set` from both ends of `text`, in place.
void TrimChars(std::string& text, const char* set);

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

/*
 * Provides the string helpers of the settings model: trimming, name matching, "key=value"
 * splitting, atoi-style parsing, comma search and printf formatting. CompareTrimmed builds on
 * TrimChars with the set " ,[]". FormatText hands its arguments to FormatTextV, which first
 * measures the result and then prints it.
 */
#include "core/StringFunctions.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// Blanks, commas and brackets around a name do not count when names are matched.
constexpr const char* kNameTrimSet = " ,[]";

bool InSet(char ch, const char* set)
{
    // strchr also finds the set's own terminator, so without the '\0' test a NUL in the text would
    // count as part of every set.
    return ch != '\0' && std::strchr(set, ch) != nullptr;
}

// FormatText with the arguments as a list.
__attribute__((format(printf, 1, 0))) std::string FormatTextV(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    // A va_list is used up by a call, so the length is measured on a copy. A format error gives a
    // negative length, and the result stays empty.
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string result;
    if (length > 0) {
        // The +1 makes room for the NUL that vsnprintf always writes; the text is then cut back.
        // For example, "%d" with 42 gives length 2, a buffer of 3 and the result "42".
        result.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(result.data(), result.size(), format, args);
        result.resize(static_cast<std::size_t>(length));
    }
    return result;
}

} // namespace

void TrimChars(std::string& text, const char* set)
{
    TrimTrailingChars(text, set);
    if (set == nullptr)
        return;
    std::size_t begin = 0;
    while (begin < text.size() && InSet(text[begin], set))
        ++begin;
    text.erase(0, begin);
}

void TrimTrailingChars(std::string& text, const char* set)
{
    if (set == nullptr)
        return;
    std::size_t end = text.size();
    while (end > 0 && InSet(text[end - 1], set))
        --end;
    text.erase(end);
}

std::string TrimWhite(std::string_view text)
{
    return std::string(TrimWhiteView(text));
}

std::string_view TrimWhiteView(std::string_view text)
{
    const std::size_t begin = text.find_first_not_of(kWhiteSpace);
    if (begin == std::string_view::npos)
        return {};
    // The last non-space index exists here because begin found one. For example, "  ab " gives
    // begin 2 and last 3, so the substring (2, 2) is "ab".
    return text.substr(begin, text.find_last_not_of(kWhiteSpace) - begin + 1);
}

int CompareTrimmed(const char* a, const char* b)
{
    // Both names are compared whole, whatever their length, so long names that differ
    // only far in never count as equal.
    std::string left(a != nullptr ? a : "");
    std::string right(b != nullptr ? b : "");
    TrimChars(left, kNameTrimSet);
    TrimChars(right, kNameTrimSet);
    // Only equality is reported, never an order, so the result cannot sort names. For example,
    // "[req]" and " req," both become "req" and give 0.
    return left == right ? 0 : 1;
}

std::pair<std::string, std::string> SplitKeyValue(const std::string& line)
{
    // Only the first "=" splits the line, so "a=b=c" gives the key "a" and the value "b=c".
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos)
        return {line, std::string()};
    return {line.substr(0, equals), line.substr(equals + 1)};
}

int ParseAtoi(const std::string& text)
{
    std::size_t i = 0;
    // These characters are the C locale's isspace set: the blank and tab through carriage return.
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // The limit is INT_MAX + 1, so "-2147483648" yields INT_MIN exactly. Capping at each digit
    // keeps a long run of digits from overflowing long long. For example, "99999999999" caps at
    // 2147483648 and is clamped to 2147483647.
    constexpr long long kLimit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    long long magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        magnitude = std::min(magnitude * 10 + (text[i] - '0'), kLimit);
    const long long value = negative ? -magnitude : magnitude;
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

int FindNextComma(const std::string& text, int start)
{
    const auto length = static_cast<int>(text.size());
    // For example, with "a,b", a start of 2 finds no comma and gives 3, and a start of 3 gives -1.
    // A negative start counts as 0.
    if (start >= length)
        return -1;
    const std::size_t from = start < 0 ? 0 : static_cast<std::size_t>(start);
    const std::size_t comma = text.find(',', from);
    return comma == std::string::npos ? length : static_cast<int>(comma);
}

std::string FormatText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = FormatTextV(format, args);
    va_end(args);
    return result;
}

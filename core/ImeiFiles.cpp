#include "core/ImeiFiles.h"

#include <iterator>

namespace imei {

bool IsImeiChar(char c)
{
    return (c >= '0' && c <= '9') || c == '-';
}

bool IsImeiText(const std::string& text)
{
    for (const char c : text) {
        if (!IsImeiChar(c))
            return false;
    }
    return true;
}

bool IsValidImei(const std::string& text)
{
    const std::size_t length = text.size();
    if (length < kMinLength || length > kMaxLength)
        return false;
    // Dashes may stand only at the 9th, 16th and 18th places, in this order.
    constexpr std::size_t kDashPlaces[] = {8, 15, 17};
    std::size_t dashes = 0;
    for (std::size_t pos = text.find('-'); pos != std::string::npos;
         pos = text.find('-', pos + 1)) {
        if (dashes == std::size(kDashPlaces) || pos != kDashPlaces[dashes])
            return false;
        ++dashes;
    }
    if (dashes == 1 || (dashes == 3 && length != kMaxLength))
        return false;
    return IsImeiText(text);
}

} // namespace imei

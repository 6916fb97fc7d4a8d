// Conversions at the boundary between the 8-bit texts of the program's logic and Qt's
// strings, the one white-space trim (TrimWhite, from the core), and the lists' letter-case
// order.
#pragma once

#include "core/StringFunctions.h"
#include "platform/ui/QtText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

// The order of sorted lists and combo boxes: bytes compared with ASCII letters folded to
// small letters. Negative, 0 or positive.
inline int CompareNoCase(const std::string& a, const std::string& b)
{
    const auto lower = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
    };
    const std::size_t common = std::min(a.size(), b.size());
    // Equal bytes are equal in either case: whole words of them are passed over at once
    // (sorted lists of IMEIs share long beginnings).
    std::size_t i = 0;
    for (std::uint64_t x = 0, y = 0; i + sizeof x <= common; i += sizeof x) {
        std::memcpy(&x, a.data() + i, sizeof x);
        std::memcpy(&y, b.data() + i, sizeof y);
        if (x != y)
            break;
    }
    for (; i < common; ++i) {
        const unsigned char x = lower(a[i]);
        const unsigned char y = lower(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

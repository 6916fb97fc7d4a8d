// A 64-character capability string with "1" at the given positions.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

namespace vantrel_test {

inline std::string Bits(std::initializer_list<int> positions)
{
    std::string bits(64, '0');
    for (const int n : positions)
        bits[static_cast<std::size_t>(n)] = '1';
    return bits;
}

} // namespace vantrel_test

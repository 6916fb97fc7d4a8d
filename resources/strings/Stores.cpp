// Texts of built-in template and country table.
#include "resources/strings/StringParts.h"

namespace resources::parts {

std::span<const StringEntry> Stores()
{
    return {};
}

} // namespace resources::parts

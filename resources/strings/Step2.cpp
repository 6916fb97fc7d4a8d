// Texts of the key files page.
#include "resources/strings/StringParts.h"

namespace resources::parts {

std::span<const StringEntry> Step2()
{
    return {};
}

} // namespace resources::parts

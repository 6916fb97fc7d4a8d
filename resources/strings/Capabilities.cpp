// Texts of capability sets and IMEI limit warnings.
#include "resources/strings/StringParts.h"

namespace resources::parts {

std::span<const StringEntry> Capabilities()
{
    return {};
}

} // namespace resources::parts

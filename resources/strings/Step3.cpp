// Texts of the personal details page.
#include "resources/strings/StringParts.h"

namespace resources::parts {

std::span<const StringEntry> Step3()
{
    return {};
}

} // namespace resources::parts

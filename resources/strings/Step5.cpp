// Texts of the confirmation page.
#include "resources/strings/StringParts.h"

namespace resources::parts {

std::span<const StringEntry> Step5()
{
    return {};
}

} // namespace resources::parts

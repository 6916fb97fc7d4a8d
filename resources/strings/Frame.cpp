// Texts of the wizard frame and the About box.
#include "resources/strings/StringParts.h"

namespace resources::parts {

std::span<const StringEntry> Frame()
{
    return {};
}

} // namespace resources::parts

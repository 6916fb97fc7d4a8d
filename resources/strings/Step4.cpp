// Texts of the phones and capabilities page.
#include "resources/strings/StringParts.h"

namespace resources::parts {

std::span<const StringEntry> Step4()
{
    return {};
}

} // namespace resources::parts

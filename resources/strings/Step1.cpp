// Texts of the output file page.
#include "resources/strings/StringParts.h"

namespace resources::parts {

std::span<const StringEntry> Step1()
{
    return {};
}

} // namespace resources::parts

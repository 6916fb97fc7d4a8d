// Texts of the IMEI editor, its import and export.
#include "resources/strings/StringParts.h"

namespace resources::parts {

std::span<const StringEntry> ImeiEditor()
{
    return {};
}

} // namespace resources::parts

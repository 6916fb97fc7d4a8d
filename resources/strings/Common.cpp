#include "resources/Addresses.h"
#include "resources/strings/StringParts.h"

namespace resources::parts {

std::span<const StringEntry> Common()
{
    static constexpr StringEntry entries[] = {
        {118, "Country:"},
        {119, "State:"},
        {120, "City:"},
        {122, "Company:"},
        {123, "Division:"},
        {124, "Common Name:"},
        {171, "Error"},
        {211, "Success!"},
        {261, "Warning"},
        {271, VANTREL_AUTHORITY_ADDRESS},
        {272, VANTREL_PORTAL_ADDRESS},
    };
    return entries;
}

} // namespace resources::parts

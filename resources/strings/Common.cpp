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
        {295, "No web browser could be started to open %s. Please open this address in "
              "your web browser."},
    };
    return entries;
}

} // namespace resources::parts

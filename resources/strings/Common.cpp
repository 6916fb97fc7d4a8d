/*
 * Holds texts shared by several pages: field labels, message-box captions, and the authority and
 * portal addresses, which are spliced in from the constants in Addresses.h. IDS_NO_BROWSER takes
 * the address that could not be opened for its %s.
 */
#include "resources/Addresses.h"
#include "resources/strings/StringParts.h"

namespace resources::parts {

std::span<const StringEntry> Common()
{
    static constexpr StringEntry entries[] = {
        {IDS_COUNTRY_LABEL, "Country:"},
        {IDS_STATE_LABEL, "State:"},
        {IDS_CITY_LABEL, "City:"},
        {IDS_COMPANY_LABEL, "Company:"},
        {IDS_DIVISION_LABEL, "Division:"},
        {IDS_COMMON_NAME_LABEL, "Common Name:"},
        {IDS_ERROR, "Error"},
        {IDS_SUCCESS, "Success!"},
        {IDS_WARNING, "Warning"},
        {IDS_AUTHORITY_ADDRESS, VANTREL_AUTHORITY_ADDRESS},
        {IDS_PORTAL_ADDRESS, VANTREL_PORTAL_ADDRESS},
        {IDS_NO_BROWSER, "No web browser could be started to open %s. Please open this address in "
                         "your web browser."},
    };
    return entries;
}

} // namespace resources::parts

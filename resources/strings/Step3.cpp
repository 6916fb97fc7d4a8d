// Texts of the personal details page.
#include "resources/strings/StringParts.h"

namespace resources::parts {

std::span<const StringEntry> Step3()
{
    static constexpr StringEntry entries[] = {
        {116, "Step 3: Personal Information"},
        {125, " ( Enter your domain name )"},
        {136, "Not available"},
        {151, "Enter State"},
        {153, "Enter Organization"},
        {168, "Enter your personal information in the following fields. All fields in this "
              "screen are mandatory. The Common Name can be your company name, URL or an "
              "individual employee's name. The information you provide in this page goes into "
              "the Developer Certificate you subsequently request using the Certificate Request"
              " file produced by this wizard."},
        {198, "Cannot continue due to previous ACS Pub ID parse failure. "},
        {199, "Failed to open ACS Pub ID file. Either it does not exist or is open by another "
              "application."},
        {200, "Corrupted ACS Pub ID supplied."},
        {201, "Error whilst reading ACS Publisher ID. The reason for the error could be:\n"
              "\n"
              "1. The ACS Publisher ID has expired.\n"
              "2. The certificate is corrupted.\n"
              "\n"
              "Confirm the above by clicking on the ACS Publisher ID certificate itself.\n"
              "\n"
              "3. Either the file does not exist or is open by another application.\n"
              "4. The ACS Publisher ID is in the wrong format.\n"
              "5. If your ACS Publisher ID is in BASE64 CER format, ensure that there are\n"
              "    no empty lines by viewing the certificate using a simple editor.\n"
              "\n"
              "Go back to Step 2 and reselect a valid ACS Publisher ID."},
        {203, "Error when parsing ACS Pub ID Distinguished Name."},
        {205, "ACS Publisher ID has expired."},
        {219, "Are you sure you want to clear all details?"},
        {258, "Select a country from combo box"},
        {292, "Error when checking the %s field: only printable ASCII characters can be used."},
    };
    return entries;
}

} // namespace resources::parts

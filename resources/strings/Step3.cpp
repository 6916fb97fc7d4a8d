// Texts of the personal details page.
#include "resources/strings/StringParts.h"

namespace resources::parts {

// Texts for the personal details page, its help, and the messages about reading the ACS Pub ID
// certificate.
std::span<const StringEntry> Step3()
{
    // IDS_NOT_PLAIN_ASCII takes the name of the checked field for its %s. The certificate messages
    // are kept apart by cause: a file that cannot be opened, a corrupted certificate, an
    // unreadable one whose single multi-line text lists five possible reasons and sends the user
    // back to Step 2, a subject that fails to parse, and an expired certificate. IDS_DOMAIN_HINT
    // starts with a blank so it can follow a label directly.
    static constexpr StringEntry entries[] = {
        {IDS_STEP3_TITLE, "Step 3: Personal Information"},
        {IDS_DOMAIN_HINT, " ( Enter your domain name )"},
        {IDS_NOT_AVAILABLE, "Not available"},
        {IDS_ENTER_STATE, "Enter State"},
        {IDS_ENTER_ORGANIZATION, "Enter Organization"},
        {IDS_STEP3_HELP,
         "Enter your personal information in the following fields. All fields in this "
         "screen are mandatory. The Common Name can be your company name, URL or an "
         "individual employee's name. The information you provide in this page goes into "
         "the Developer Certificate you subsequently request using the Certificate Request"
         " file produced by this wizard."},
        {IDS_PARSE_FAILED_BEFORE, "Cannot continue due to previous ACS Pub ID parse failure. "},
        {IDS_CERT_CANNOT_OPEN,
         "Failed to open ACS Pub ID file. Either it does not exist or is open by another "
         "application."},
        {IDS_CERT_EMPTY, "Corrupted ACS Pub ID supplied."},
        {IDS_CERT_UNREADABLE,
         "Error whilst reading ACS Publisher ID. The reason for the error could be:\n"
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
        {IDS_CERT_BAD_SUBJECT, "Error when parsing ACS Pub ID Distinguished Name."},
        {IDS_CERT_EXPIRED, "ACS Publisher ID has expired."},
        {IDS_CLEAR_DETAILS_QUESTION, "Are you sure you want to clear all details?"},
        {IDS_SELECT_COUNTRY, "Select a country from combo box"},
        {IDS_NOT_PLAIN_ASCII,
         "Error when checking the %s field: only printable ASCII characters can be used."},
    };
    // The static array outlives the call, so the span never dangles.
    return entries;
}

} // namespace resources::parts

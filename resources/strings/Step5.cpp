// Texts of the confirmation page.
#include "resources/Addresses.h"
#include "resources/strings/StringParts.h"

// Runs of blanks: the page's text controls wrap the text at them.
#define VANTREL_BLANKS_10 "          "
#define VANTREL_BLANKS_100                                                                         \
    VANTREL_BLANKS_10 VANTREL_BLANKS_10 VANTREL_BLANKS_10 VANTREL_BLANKS_10 VANTREL_BLANKS_10      \
        VANTREL_BLANKS_10 VANTREL_BLANKS_10 VANTREL_BLANKS_10 VANTREL_BLANKS_10 VANTREL_BLANKS_10

namespace resources::parts {

std::span<const StringEntry> Step5()
{
    static constexpr StringEntry entries[] = {
        {142, "View Certificate Request File"},
        {143, "Step 5: Confirm Orvanta Developer Request Details"},
        {144, "The wizard is now ready to create your Orvanta Developer Certificate Request (.csr) "
              "file. You can cancel this process by clicking the \"Exit\" button. Below is a "
              "summary of information you have supplied so far. To view the .csr file which is "
              "generated, select the check box below. Press Finish to proceed with the creation "
              "of your .csr file."},
        {176, "Sorry, Certificate contents file not found!!"},
        {177, "Your Developer Certificate Request (.csr) has been successfully created! Please "
              "proceed to " VANTREL_PORTAL_HOST " to request the Developer Certificate."},
        {178, "Sorry, there were problems processing your Orvanta Developer Certificate Request "
              "file"},
        {179, "Developer Certificate Request File Created"},
        {180, "Your Developer Certificate Request file has been created successfully. The "
              "contents of this file are listed below. You can now submit this file through "
              "the" VANTREL_BLANKS_100 "   portal to receive your Developer Certificate."},
        {181, "Certificate request file has been created successfully. Use this file to obtain a "
              "Developer Certificate from the " VANTREL_PORTAL_HOST " portal."},
        {182, "IMEI(s):"},
        {187, "App Capabilities:"},
        {188, "Certificate Request File: "},
        {189, "Private Key File: "},
        {190, "There were problems creating request file. Please check the details you entered"},
        {191, "DER::"},
        {204, "Failed to use the ACS Pub ID to file the certificate request. Check if the ACS is "
              "valid and if it exists or open by another application."},
    };
    return entries;
}

} // namespace resources::parts

#undef VANTREL_BLANKS_100
#undef VANTREL_BLANKS_10

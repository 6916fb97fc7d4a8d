// Texts of the confirmation page.
#include "resources/Addresses.h"
#include "resources/strings/StringParts.h"

// Runs of blanks: the page's text controls wrap the text at them.
#define VANTREL_BLANKS_10 "          "
// Ten copies of the ten-blank run make exactly 100 blanks; IDS_CREATED_INFO adds three more after
// it, so 103 blanks stand between "the" and "portal".
#define VANTREL_BLANKS_100                                                                         \
    VANTREL_BLANKS_10 VANTREL_BLANKS_10 VANTREL_BLANKS_10 VANTREL_BLANKS_10 VANTREL_BLANKS_10      \
        VANTREL_BLANKS_10 VANTREL_BLANKS_10 VANTREL_BLANKS_10 VANTREL_BLANKS_10 VANTREL_BLANKS_10

namespace resources::parts {

// Texts for the confirmation page and for what is shown once the request file has been created.
std::span<const StringEntry> Step5()
{
    // IDS_CREATED and IDS_CREATED_NOTE name the portal by its host name rather than its https
    // address, both through the shared constant. IDS_SUMMARY_CSR_FILE and IDS_SUMMARY_KEY_FILE end
    // with a blank so a path can follow directly. IDS_DER_PREFIX holds the literal "DER::", and
    // IDS_STEP5_INFO quotes the Exit button's name with escaped double quotes.
    static constexpr StringEntry entries[] = {
        {IDS_VIEW_CSR, "View Certificate Request File"},
        {IDS_STEP5_TITLE, "Step 5: Confirm Orvanta Developer Request Details"},
        {IDS_STEP5_INFO,
         "The wizard is now ready to create your Orvanta Developer Certificate Request (.csr) "
         "file. You can cancel this process by clicking the \"Exit\" button. Below is a "
         "summary of information you have supplied so far. To view the .csr file which is "
         "generated, select the check box below. Press Finish to proceed with the creation "
         "of your .csr file."},
        {IDS_CONTENTS_NOT_FOUND, "Sorry, Certificate contents file not found!!"},
        {IDS_CREATED,
         "Your Developer Certificate Request (.csr) has been successfully created! Please "
         "proceed to " VANTREL_PORTAL_HOST " to request the Developer Certificate."},
        {IDS_REQUEST_PROBLEMS,
         "Sorry, there were problems processing your Orvanta Developer Certificate Request "
         "file"},
        {IDS_CREATED_TITLE, "Developer Certificate Request File Created"},
        {IDS_CREATED_INFO,
         "Your Developer Certificate Request file has been created successfully. The "
         "contents of this file are listed below. You can now submit this file through "
         "the" VANTREL_BLANKS_100 "   portal to receive your Developer Certificate."},
        {IDS_CREATED_NOTE,
         "Certificate request file has been created successfully. Use this file to obtain a "
         "Developer Certificate from the " VANTREL_PORTAL_HOST " portal."},
        {IDS_SUMMARY_IMEIS, "IMEI(s):"},
        {IDS_SUMMARY_CAPABILITIES, "App Capabilities:"},
        {IDS_SUMMARY_CSR_FILE, "Certificate Request File: "},
        {IDS_SUMMARY_KEY_FILE, "Private Key File: "},
        {IDS_NO_CNF,
         "There were problems creating request file. Please check the details you entered"},
        {IDS_DER_PREFIX, "DER::"},
        {IDS_ACS_FAILED,
         "Failed to use the ACS Pub ID to file the certificate request. Check if the ACS is "
         "valid and if it exists or open by another application."},
    };
    // The static array is returned whole; the blank macros are #undef'd after the namespace so
    // they stop at this file's end.
    return entries;
}

} // namespace resources::parts

#undef VANTREL_BLANKS_100
#undef VANTREL_BLANKS_10

// Texts of the phones and capabilities page.
#include "resources/Addresses.h"
#include "resources/strings/StringParts.h"

namespace resources::parts {

// Texts for the phones and capabilities page, its counters and its warnings.
std::span<const StringEntry> Step4()
{
    // IDS_CAPABILITIES_COUNTED and IDS_IDS_COUNTED start with a blank so a count can be written
    // right before them, while IDS_NO_IDS_ENTERED already holds its zero in brackets.
    // IDS_MANUFACTURER_CAPS_NOTE embeds the portal address from Addresses.h and names the
    // 1000-IMEI threshold, which IDS_IMEI_LIMIT_1000 and the publisher limit in the tests also
    // use, so all three must change together.
    static constexpr StringEntry entries[] = {
        {IDS_STEP4_TITLE, "Step 4: Phones and Capabilities"},
        {IDS_SUBSCRIBER_LABEL, "Subscriber ID:"},
        {IDS_ICC_LABEL, "Integrated Circuit Card ID:"},
        {IDS_SYSTEM_LABEL, "System ID:"},
        {IDS_VENDOR_LABEL, "Vendor ID:"},
        {IDS_IMEI_LABEL, "IMEI(s):"},
        {IDS_CAPABILITIES_GROUP, "Application Capabilities"},
        {IDS_CAP_ADD, "&Add"},
        {IDS_CAP_REMOVE, "&Remove"},
        {IDS_IMEI_REQUIRED, "Atleast 1 IMEI is required."},
        {IDS_STEP4_HELP,
         "You can enter multiple values for the IMEI field in this page if required - use a "
         "comma to separate these multiple values. The IMEI(s) being used can be obtained by "
         "entering *#06# on your phone. Enter the IMEI exactly in the format it is displayed "
         "on the phone. Note you can enter only one IMEI if you have not specified an ACS ID "
         "in the previous page."},
        {IDS_CAPABILITIES_COUNTED, " Capabilities Selected"},
        {IDS_IDS_COUNTED, " IDs entered"},
        {IDS_NO_IDS_ENTERED, "[0] IDs entered"},
        {IDS_ATTENTION, "Attention!"},
        {IDS_MANUFACTURER_CAPS_NOTE,
         "You are about to enable Phone Manufacturer capabilities and ability to enter "
         "unlimited IMEIs. You are required to contact the appropriate phone manufacturer to "
         "authorize the .csr, if you:\n\n1. select Phone Manufacturer capabilities, and/or\n2. "
         "enter more than 1000 IMEIs.\n\nSee  " VANTREL_PORTAL_ADDRESS " for more details."},
        {IDS_CLEAR_EXTENSIONS_QUESTION,
         "Are you sure you want to clear all previously entered IMEIs and selected "
         "capabilities?"},
        {IDS_CAPABILITY_REQUIRED, "Atleast one capability should be selected"},
    };
    // Returned as a span over static storage for the table to copy from.
    return entries;
}

} // namespace resources::parts

// Texts of the phones and capabilities page.
#include "resources/Addresses.h"
#include "resources/strings/StringParts.h"

namespace resources::parts {

std::span<const StringEntry> Step4()
{
    static constexpr StringEntry entries[] = {
        {127, "Step 4: Phones and Capabilities"},
        {128, "Subscriber ID:"},
        {129, "Integrated Circuit Card ID:"},
        {130, "System ID:"},
        {131, "Vendor ID:"},
        {132, "IMEI(s):"},
        {133, "Application Capabilities"},
        {134, "&Add"},
        {135, "&Remove"},
        {161, "Atleast 1 IMEI is required."},
        {162, "You can enter multiple values for the IMEI field in this page if required - use a "
              "comma to separate these multiple values. The IMEI(s) being used can be obtained by "
              "entering *#06# on your phone. Enter the IMEI exactly in the format it is displayed "
              "on the phone. Note you can enter only one IMEI if you have not specified an ACS ID "
              "in the previous page."},
        {164, " Capabilities Selected"},
        {167, " IDs entered"},
        {170, "[0] IDs entered"},
        {206, "Attention!"},
        {207,
         "You are about to enable Phone Manufacturer capabilities and ability to enter "
         "unlimited IMEIs. You are required to contact the appropriate phone manufacturer to "
         "authorize the .csr, if you:\n\n1. select Phone Manufacturer capabilities, and/or\n2. "
         "enter more than 1000 IMEIs.\n\nSee  " VANTREL_PORTAL_ADDRESS " for more details."},
        {242, "Are you sure you want to clear all previously entered IMEIs and selected "
              "capabilities?"},
        {255, "Atleast one capability should be selected"},
    };
    return entries;
}

} // namespace resources::parts

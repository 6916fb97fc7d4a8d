// Texts of capability sets and IMEI limit warnings.
#include "resources/strings/StringParts.h"

namespace resources::parts {

std::span<const StringEntry> Capabilities()
{
    // Each capability set is a run of Name=number pairs, each ended by a comma, including the
    // last; the tests show that ParseSet drops any text after the last comma, so losing that final
    // comma would lose the last capability. The publisher set is the basic set plus CommDD,
    // DiskAdmin, MultimediaDD and NetworkControl, and the manufacturer set holds all twenty,
    // listed by number from 0 to 19.
    static constexpr StringEntry entries[] = {
        {IDS_ONE_IMEI_WITHOUT_ACS,
         "Only 1 IMEI is allowed without an ACS Pub ID. Edit IMEI list before proceeding."},
        {IDS_IMEI_LIMIT_1000,
         "Only 1000 IMEIs are allowed when 'Enable Phone Manufacturer Caps/unlimited IMEIs' "
         "check-box is unchecked. Edit IMEI list before proceeding. Note that additional "
         "capabilities will be automatically removed from the capability selection list.\n"},
        {IDS_BASIC_CAPABILITIES,
         "PowerMgmt=2,ReadDeviceData=4,WriteDeviceData=5,TrustedUI=7,ProtServ=8,SwEvent=12,"
         "NetworkServices=13,LocalServices=14,ReadUserData=15,WriteUserData=16,Location=17,"
         "SurroundingsDD=18,UserEnvironment=19,"},
        {IDS_PUBLISHER_CAPABILITIES,
         "PowerMgmt=2,ReadDeviceData=4,WriteDeviceData=5,TrustedUI=7,ProtServ=8,SwEvent=12,"
         "NetworkServices=13,LocalServices=14,ReadUserData=15,WriteUserData=16,Location=17,"
         "SurroundingsDD=18,UserEnvironment=19,CommDD=1,DiskAdmin=9,MultimediaDD=3,"
         "NetworkControl=10,"},
        {IDS_MANUFACTURER_CAPABILITIES,
         "Tcb=0,CommDD=1,PowerMgmt=2,MultimediaDD=3,ReadDeviceData=4,WriteDeviceData=5,Drm=6,"
         "TrustedUI=7,ProtServ=8,DiskAdmin=9,NetworkControl=10,AllFiles=11,SwEvent=12,"
         "NetworkServices=13,LocalServices=14,ReadUserData=15,WriteUserData=16,Location=17,"
         "SurroundingsDD=18,UserEnvironment=19,"},
        {IDS_ONE_IMEI_BASIC_CAPABILITY,
         "Only 1 IMEI is accepted when basic capability is set, if ACS Pub ID file is not "
         "supplied. Before proceeding either remove overflowed EMEIs or edit IMEI list by "
         "supplying an ACS Pub ID. Additional capabilities will be automatically removed "
         "from the capability selection list.\n"},
    };
    // The array is static, so the span stays valid for the whole program; the table copies each
    // text into its own map once.
    return entries;
}

} // namespace resources::parts

// Texts of the key files page.
#include "resources/strings/StringParts.h"

namespace resources::parts {

// The ACS note leaves a run of 45 blanks for the authority's link and one of 59 blanks for
// the portal's link.
#define VANTREL_GAP_45 "                                             "
#define VANTREL_GAP_59 "                                                           "

std::span<const StringEntry> Step2()
{
    static constexpr StringEntry entries[] = {
        {138, "Private key file:"},
        {139, "ACS Pub ID:"},
        {140, "Private key file password:"},
        {146, "Select a private key file."},
        {163, "Specify the name and location where your ACS Publisher ID and the associated "
              "private key file are stored. If you do not have an ACS Publisher ID, select the "
              "‘No’ ACS Publisher ID check-box and enter a previously generated private key for"
              " a different .csr file. In both cases enter the password if key is protected. "
              "Otherwise, if a private key is not available, leave the ‘No’ ACS Publisher ID "
              "box checked and enter a name and a password of at least four characters long to "
              "create a new private key file."},
        {165, "ACS private key file:"},
        {193, "Select ACS Publisher ID certificate"},
        {194, "Select ACS Publisher ID private key file"},
        {195, "Enter ACS Pub ID private key password"},
        {196, "The ACS Pub ID certificate file either does not exist or is open by another "
              "application."},
        {197, "The ACS Pub ID private key file either does not exist or is open by another "
              "application."},
        {218, "Enter private key password:"},
        {229, "Private Key File (*.key)|*.key|All Files (*.*)|*.*||"},
        {230, "key"},
        {231, "*.key"},
        {232, "ACS Pub ID File (*.cer;*.der;*.pem)|*.cer;*.der;*.pem| All Files (*.*)|*.*||"},
        {233, "ACS Pub ID"},
        {252, " ACS Pub ID available:"},
        {254, "Enter a password of atleast 4 charactors long."},
        {256, "Yes"},
        {257, "No"},
        {259, "Authenticated Content Signing (ACS) IDs are provided by Verisign" VANTREL_GAP_45
              "to registered Independent Software Vendors (ISVs). If you own one of these, you "
              "can obtain a Orvanta Developer Certificate for multiple phone IMEIs at once. If "
              "you do not have one of these, further details are available from" VANTREL_GAP_59
              ". However, you can still obtain a Orvanta Developer Certificate for a single "
              "IMEI without an ACS Pub ID. "},
        {274, "Verify password:"},
        {275, "Private key password does not match with verify password. Password and verify "
              "password must be the same for new private key file."},
    };
    return entries;
}

#undef VANTREL_GAP_45
#undef VANTREL_GAP_59

} // namespace resources::parts

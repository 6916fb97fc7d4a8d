// Texts of the key files page.
#include "resources/strings/StringParts.h"

namespace resources::parts {

// The ACS note leaves a run of 45 blanks for the authority's link and one of 59 blanks for
// the portal's link.
#define VANTREL_GAP_45 "                                             "
// Each gap is spliced into IDS_ACS_NOTE with no blanks of its own on either side, so the macros
// alone set how far apart the text on each side of a link stands.
#define VANTREL_GAP_59 "                                                           "

// Texts for the key files page: labels, file-dialog filters, and the checks on the private key,
// the ACS Pub ID certificate and the ACS private key.
std::span<const StringEntry> Step2()
{
    // The key filter offers *.key before *.*, and the certificate filter groups *.cer;*.der;*.pem
    // into one pattern, so all three show together. IDS_ACS_NOTE places the 45-blank gap after "by
    // Verisign" and the 59-blank gap after "available from", and ends with a blank. The
    // four-character password minimum appears in both IDS_STEP2_HELP and IDS_PASSWORD_TOO_SHORT,
    // so both texts must change together. The *_IS_OUTPUT texts and IDS_KEY_FOLDER_IS_OUTPUT name
    // the paths a key or certificate may not share: the request file, its .cnf file and, for the
    // key's folder, CsrContents.txt.
    static constexpr StringEntry entries[] = {
        {IDS_KEY_FILE_LABEL, "Private key file:"},
        {IDS_ACS_CERT_LABEL, "ACS Pub ID:"},
        {IDS_KEY_PASSWORD_LABEL, "Private key file password:"},
        {IDS_SELECT_KEY_FILE, "Select a private key file."},
        {IDS_STEP2_HELP,
         "Specify the name and location where your ACS Publisher ID and the associated "
         "private key file are stored. If you do not have an ACS Publisher ID, select the "
         "‘No’ ACS Publisher ID check-box and enter a previously generated private key for"
         " a different .csr file. In both cases enter the password if key is protected. "
         "Otherwise, if a private key is not available, leave the ‘No’ ACS Publisher ID "
         "box checked and enter a name and a password of at least four characters long to "
         "create a new private key file."},
        {IDS_ACS_KEY_LABEL, "ACS private key file:"},
        {IDS_SELECT_ACS_CERT, "Select ACS Publisher ID certificate"},
        {IDS_SELECT_ACS_KEY, "Select ACS Publisher ID private key file"},
        {IDS_ENTER_ACS_PASSWORD, "Enter ACS Pub ID private key password"},
        {IDS_ACS_CERT_MISSING,
         "The ACS Pub ID certificate file either does not exist or is open by another "
         "application."},
        {IDS_ACS_KEY_MISSING,
         "The ACS Pub ID private key file either does not exist or is open by another "
         "application."},
        {IDS_ENTER_KEY_PASSWORD, "Enter private key password:"},
        {IDS_KEY_FILTER, "Private Key File (*.key)|*.key|All Files (*.*)|*.*||"},
        {IDS_KEY_EXTENSION, "key"},
        {IDS_KEY_PATTERN, "*.key"},
        {IDS_ACS_CERT_FILTER,
         "ACS Pub ID File (*.cer;*.der;*.pem)|*.cer;*.der;*.pem| All Files (*.*)|*.*||"},
        {IDS_ACS_CERT_EXTENSION, "ACS Pub ID"},
        {IDS_ACS_QUESTION, " ACS Pub ID available:"},
        {IDS_PASSWORD_TOO_SHORT, "Enter a password of atleast 4 charactors long."},
        {IDS_YES, "Yes"},
        {IDS_NO, "No"},
        {IDS_ACS_NOTE,
         "Authenticated Content Signing (ACS) IDs are provided by Verisign" VANTREL_GAP_45
         "to registered Independent Software Vendors (ISVs). If you own one of these, you "
         "can obtain a Orvanta Developer Certificate for multiple phone IMEIs at once. If "
         "you do not have one of these, further details are available from" VANTREL_GAP_59
         ". However, you can still obtain a Orvanta Developer Certificate for a single "
         "IMEI without an ACS Pub ID. "},
        {IDS_VERIFY_LABEL, "Verify password:"},
        {IDS_PASSWORD_MISMATCH,
         "Private key password does not match with verify password. Password and verify "
         "password must be the same for new private key file."},
        {IDS_KEY_IS_OUTPUT, "The private key file cannot be the request file or its .cnf file."},
        {IDS_ACS_CERT_IS_OUTPUT,
         "The ACS Pub ID certificate file cannot be the request file or its .cnf file."},
        {IDS_ACS_KEY_IS_OUTPUT,
         "The ACS Pub ID private key file cannot be the request file or its .cnf file."},
        {IDS_KEY_FOLDER_FAILED, "The folder of the private key file cannot be created."},
        {IDS_KEY_NOT_A_FILE,
         "The private key file is a folder or another item that is not a file."},
        {IDS_FILE_PATH_TOO_LONG, "The file's path is too long."},
        {IDS_KEY_FOLDER_IS_OUTPUT,
         "The folder of the private key file cannot be the request file, its .cnf file or "
         "CsrContents.txt."},
    };
    // The gap macros are #undef'd right after this function, so they reach nothing later in the
    // file.
    return entries;
}

#undef VANTREL_GAP_45
#undef VANTREL_GAP_59

} // namespace resources::parts

// Texts of the output file page.
#include "resources/strings/StringParts.h"

namespace resources::parts {

// The welcome text leaves a run of 61 blanks where the portal's link is shown, and breaks
// its paragraphs with CR CR LF.
#define VANTREL_GAP_61 "                                                             "

// Texts for choosing and checking the .csr output path, including the three path errors the page
// reports.
std::span<const StringEntry> Step1()
{
    // The literal pieces around the gap macro carry no blanks of their own, so its 61 blanks are
    // the only spacing between "at" and "to obtain". IDS_CSR_FILTER offers a single name|pattern
    // pair, so *.csr is the only pattern in the dialog, and IDS_CSR_EXTENSION carries no dot.
    static constexpr StringEntry entries[] = {
        {IDS_STEP1_TITLE, "Step 1: Orvanta Developer Certificates"},
        {IDS_OUTPUT_LABEL, "Specify name of the output file:"},
        {IDS_SELECT_OUTPUT, "Select an output file."},
        {IDS_WELCOME,
         "Welcome to the Orvanta Developer Certificate Request Wizard. The information you"
         " provide in this simple 5-stage process will be used to generate a Orvanta "
         "Developer Certificate, which will allow you to test and develop applications "
         "more easily on your own Orvanta OS smartphone. Once the wizard is finished, "
         "submit the output file (with extension .csr) to the Orvanta Signed portal "
         "at" VANTREL_GAP_61 "to obtain your Orvanta Developer Certificate."
         "\r\r\n\r\r\n"
         "You must begin the process by specifying the name and location of the Orvanta "
         "Developer Certificate Request file (.csr) you wish to create. If you specify a "
         "file which already exists, it will be overwritten with a new file."},
        {IDS_CSR_FILTER, "Certificate Request File (*.csr)|*.csr||"},
        {IDS_CSR_EXTENSION, "csr"},
        {IDS_CSR_PATTERN, "*.csr"},
        {IDS_OUTPUT_FOLDER_FAILED, "The folder of the output file cannot be created."},
        {IDS_OUTPUT_PATH_TOO_LONG, "The output file's path is too long."},
        {IDS_OUTPUT_NOT_A_FILE,
         "The output file or its .cnf file is a folder or another item that is not a file."},
    };
    // The array is static, so this span stays valid after the call returns.
    return entries;
}

#undef VANTREL_GAP_61

} // namespace resources::parts

// Texts of the IMEI editor, its import and export.
#include "resources/strings/StringParts.h"

namespace resources::parts {

// One of the ten parts the table joins; an id listed here must not appear in any other part, or
// the first lookup throws.
std::span<const StringEntry> ImeiEditor()
{
    // The three import summaries take four %d values in the order added, corrupted, duplicates,
    // overflowed; the unreported one adds a note that the log file could not be created.
    // IDS_REPORT_HEAD takes two %s, log file then IMEI file, followed by five %d ending with the
    // lines parsed, so its arguments must come in that order. The filter uses name|pattern pairs
    // closed by ||, as FileDialogRequest expects, and IDS_IMEI_EXTENSION carries no dot.
    // IDS_REPLACE_QUESTION takes the file's name for its %s, and IDS_IMEI_HINT breaks its line
    // with CR LF.
    static constexpr StringEntry entries[] = {
        {IDS_IMPORT_COUNTS, "IMEIs Loaded:\n"
                            "\n"
                            "Added         [%d]\n"
                            "Corrupted   [%d]\n"
                            "Duplicates   [%d]\n"
                            "Overflowed [%d]"},
        {IDS_IMPORT_COUNTS_REPORTED, "IMEIs Loaded:\n"
                                     "\n"
                                     "Added         [%d]\n"
                                     "Corrupted   [%d]\n"
                                     "Duplicates   [%d]\n"
                                     "Overflowed [%d]"},
        {IDS_VIEW_REPORT_QUESTION, "\n\nWould you like to view the log file (IMEI_Log.txt)?\n"},
        {IDS_IMPORT_COUNTS_UNREPORTED, "IMEIs Loaded:\n"
                                       "\n"
                                       "Added         [%d]\n"
                                       "Corrupted   [%d]\n"
                                       "Duplicates   [%d]\n"
                                       "Overflowed [%d]\n"
                                       "\n"
                                       " Note : Failed to create output log file!"},
        {IDS_REPORT_HEAD, "Log file     : %s\n"
                          "IMEI file    : %s\n"
                          "Added        : %d\n"
                          "Corrupted    : %d\n"
                          "Duplicates   : %d\n"
                          "Overflowed   : %d\n"
                          "Lines parsed : %d\n"
                          "\n"},
        {IDS_IMEI_EXTENSION, "txt"},
        {IDS_IMEI_PATTERN, "*.txt"},
        {IDS_IMEI_FILTER, "IMEI File (*.txt)|*.txt|All Files (*.*)|*.*||"},
        {IDS_IMEI_READ_ERROR, "Error Opening/Reading the IMEI file."},
        {IDS_REMOVE_ALL_QUESTION, "Remove all IMEIs?"},
        {IDS_IMEI_WRITE_ERROR, "Error Opening/Writing IMEIs to export files."},
        {IDS_EXPORTED_QUESTION, "IMEI export file created. Would like like to view the file?"},
        {IDS_IMEI_ENTRY_LABEL, "IMEI : "},
        {IDS_IMEIS_SELECTED, "IMEIs Selected : "},
        {IDS_IMEI_ADD, "&Add"},
        {IDS_IMEI_EDIT, "&Edit"},
        {IDS_IMEI_REMOVE, "&Remove"},
        {IDS_IMEI_FORMATS,
         "IMEI length is between 15 and 20 digits long. Possible formats are:\n"
         "\n"
         "1) 12345678-123456-1\n"
         "2) 12345678-123456-1-12\n"
         "3) 123456789012345\n"
         "\n"
         "Dash '-' character can only appear at 9th, 16th and 18th places, where..\n"
         "\n"
         "The first digit grouping (12345678) is eight digit number representing the 'Type "
         "Allocation Code'.\n"
         "The next (123456) six digit represent the 'Device Serial Number'.\n"
         "The next (1) single digit is a 'Check Digit'.\n"
         "The last (12) two digits are phone manufacturer specific.\n"},
        {IDS_IMEI_HINT, "IMEI Range: Min=15 Max=20 digits.\r\n"
                        "Note: Only one IMEI can be entered if no ACS Pub ID has been specified."},
        {IDS_REPLACE_QUESTION, "The file %s already exists.\nDo you want to replace it?"},
    };
    // A span over the static array: every entry above reaches the table with no further
    // registration beyond its id.
    return entries;
}

} // namespace resources::parts

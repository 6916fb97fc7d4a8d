// Texts of the IMEI editor, its import and export.
#include "resources/strings/StringParts.h"

namespace resources::parts {

std::span<const StringEntry> ImeiEditor()
{
    static constexpr StringEntry entries[] = {
        {213, "IMEIs Loaded:\n"
              "\n"
              "Added         [%d]\n"
              "Corrupted   [%d]\n"
              "Duplicates   [%d]\n"
              "Overflowed [%d]"},
        {214, "IMEIs Loaded:\n"
              "\n"
              "Added         [%d]\n"
              "Corrupted   [%d]\n"
              "Duplicates   [%d]\n"
              "Overflowed [%d]"},
        {215, "\n\nWould you like to view the log file (IMEI_Log.txt)?\n"},
        {216, "IMEIs Loaded:\n"
              "\n"
              "Added         [%d]\n"
              "Corrupted   [%d]\n"
              "Duplicates   [%d]\n"
              "Overflowed [%d]\n"
              "\n"
              " Note : Failed to create output log file!"},
        {217, "Log file     : %s\n"
              "IMEI file    : %s\n"
              "Added        : %d\n"
              "Corrupted    : %d\n"
              "Duplicates   : %d\n"
              "Overflowed   : %d\n"
              "Lines parsed : %d\n"
              "\n"},
        {235, "txt"},
        {236, "*.txt"},
        {237, "IMEI File (*.txt)|*.txt|All Files (*.*)|*.*||"},
        {238, "Error Opening/Reading the IMEI file."},
        {239, "Remove all IMEIs?"},
        {240, "Error Opening/Writing IMEIs to export files."},
        {241, "IMEI export file created. Would like like to view the file?"},
        {276, "IMEI : "},
        {277, "IMEIs Selected : "},
        {281, "&Add"},
        {282, "&Edit"},
        {283, "&Remove"},
        {284, "IMEI length is between 15 and 20 digits long. Possible formats are:\n"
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
        {285, "IMEI Range: Min=15 Max=20 digits.\r\n"
              "Note: Only one IMEI can be entered if no ACS Pub ID has been specified."},
        {290, "The file %s already exists.\nDo you want to replace it?"},
    };
    return entries;
}

} // namespace resources::parts

/*
 * Holds the rules for IMEI syntax, a line reader for import files, and builders for the import
 * report and the export file. IsValidImei checks the length first, then where the dashes stand,
 * and leaves the character check to IsImeiText last. ReadDataLine draws pieces of lines with
 * fgets, counting every piece and skipping empty or "#" pieces. ReportEntry builds the strings
 * that RefusedLines collects, and ReportText prints them group by group after a formatted head.
 */
#include "core/ImeiFiles.h"

#include "core/StringFunctions.h"
#include "resources/StringTable.h"

#include <cstring>
#include <iterator>

namespace imei {

namespace {

constexpr const char* kHelpLine = "Help : <Line number>#<Parsed IMEIs>";

void AppendGroup(std::string& text, const char* heading, const std::vector<std::string>& entries)
{
    if (entries.empty())
        return;
    text += heading;
    for (const std::string& entry : entries) {
        text += entry;
        text += '\n';
    }
}

} // namespace

bool IsImeiChar(char c)
{
    return (c >= '0' && c <= '9') || c == '-';
}

bool IsImeiText(const std::string& text)
{
    for (const char c : text) {
        if (!IsImeiChar(c))
            return false;
    }
    return true;
}

bool IsValidImei(const std::string& text)
{
    const std::size_t length = text.size();
    if (length < kMinLength || length > kMaxLength)
        return false;
    // Dashes may stand only at the 9th, 16th and 18th places, in this order.
    constexpr std::size_t kDashPlaces[] = {8, 15, 17};
    std::size_t dashes = 0;
    // For example, "12345678-123456-12" (length 18) has dashes at 8 and 15, giving two dashes;
    // "12345678-123456-1-12" (length 20) has dashes at 8, 15 and 17.
    for (std::size_t pos = text.find('-'); pos != std::string::npos;
         pos = text.find('-', pos + 1)) {
        if (dashes == std::size(kDashPlaces) || pos != kDashPlaces[dashes])
            return false;
        ++dashes;
    }
    // A 15-character "12345678-123456" fails here with its single dash, and "12345678-123456-1-1"
    // fails with three dashes at length 19.
    if (dashes == 1 || (dashes == 3 && length != kMaxLength))
        return false;
    return IsImeiText(text);
}

char* ReadDataLine(FILE* file, char* buffer, int size, int& lineCounter)
{
    for (;;) {
        // fgets takes at most size - 1 bytes, so a longer line comes in several pieces, and each
        // piece adds one to lineCounter.
        if (std::fgets(buffer, size, file) == nullptr)
            return nullptr;
        ++lineCounter;
        std::size_t length = std::strlen(buffer);
        // Only the last character is checked, so of an untranslated CR LF pair only the LF is
        // removed.
        if (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r'))
            buffer[--length] = '\0';
        if (length > 0 && buffer[0] != '#')
            return buffer;
        // Cleared because fgets leaves the buffer untouched when it then hits the end of the file,
        // so a skipped piece does not stay in it.
        buffer[0] = '\0';
    }
}

std::string ReportEntry(int line, const std::string& text)
{
    return std::to_string(line) + "#" + text;
}

std::string ReportPathIn(const std::string& folder)
{
    // A folder "/tmp" gives "/tmp/IMEI_Log.txt"; an empty folder gives no path rather than one
    // under the root.
    return folder.empty() ? std::string() : folder + "/" + kReportName;
}

std::string ReportText(const std::string& reportPath, const std::string& importPath,
                       const ImportCounts& counts, const RefusedLines& refused)
{
    // The counts follow in the order added, corrupt, duplicates, overflowed, lines, which must
    // match the placeholders of IDS_REPORT_HEAD.
    std::string text =
        FormatText(resources::LoadString(resources::IDS_REPORT_HEAD).c_str(), reportPath.c_str(),
                   importPath.c_str(), counts.added, counts.corrupt, counts.duplicates,
                   counts.overflowed, counts.lines);
    text += kHelpLine;
    text += "\n\n";
    AppendGroup(text, "[Duplicate IMEIs]\n\n", refused.duplicates);
    AppendGroup(text, "\n[Corrupt IMEIs]\n\n", refused.corrupt);
    AppendGroup(text, "\n[Overflowed IMEIs]\n\n", refused.overflowed);
    return text;
}

std::string ExportText(const std::vector<std::string>& imeis)
{
    std::string text = FormatText("# Exported IMEI Count : %d\n\n", static_cast<int>(imeis.size()));
    // Reserves the longest case, 21 bytes per IMEI including its line end.
    text.reserve(text.size() + imeis.size() * (kMaxLength + 1));
    for (const std::string& imei : imeis) {
        text += imei;
        text += '\n';
    }
    return text;
}

} // namespace imei

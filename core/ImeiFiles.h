// The IMEI editor's text rules and file formats, apart from the list they work on: the
// syntax of an IMEI, the data lines of an import file, the import report and the export
// file. Texts have LF line ends; they are read and written in text mode (CR LF on disk).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace imei {

inline constexpr std::size_t kMinLength = 15;
inline constexpr std::size_t kMaxLength = 20;
// An import file is read in pieces of at most this many bytes, the terminating zero included.
inline constexpr int kReadBufferSize = 512;
// The import report's file name.
inline constexpr const char* kReportName = "IMEI_Log.txt";

bool IsImeiChar(char c);
// True when every character is a digit or a dash (also for the empty text).
bool IsImeiText(const std::string& text);
// The syntax of an IMEI: 15 to 20 digits; or 8 digits, a dash, 6 digits, a dash and up to 4
// digits; or 8 digits, a dash, 6 digits, a dash, 1 digit, a dash and 2 digits. The text is
// taken as it is (not trimmed).
bool IsValidImei(const std::string& text);

// Reads the next data line of an import file into `buffer` (`size` bytes): a line is read in
// pieces of at most size - 1 bytes, each counted in `lineCounter`; one line end is dropped;
// empty pieces and pieces that begin with "#" are passed over. Returns `buffer`, or nullptr
// at the end of the file or on a read error.
char* ReadDataLine(FILE* file, char* buffer, int size, int& lineCounter);

// A refused line as the report lists it: "<line number>#<text>".
std::string ReportEntry(int line, const std::string& text);

// The counts of one import.
struct ImportCounts {
    int added = 0;
    int duplicates = 0;
    int overflowed = 0;
    int corrupt = 0;
    int lines = 0;
};

// The refused lines of one import, as ReportEntry writes them.
struct RefusedLines {
    std::vector<std::string> duplicates;
    std::vector<std::string> corrupt;
    std::vector<std::string> overflowed;
};

// The report's path in `folder`; none without a folder.
std::string ReportPathIn(const std::string& folder);
// The report: the head (IDS_REPORT_HEAD) with both paths and the counts, the help line, then each
// group of refused lines that is not empty, under its heading.
std::string ReportText(const std::string& reportPath, const std::string& importPath,
                       const ImportCounts& counts, const RefusedLines& refused);

// The export file: the count line, an empty line, then one IMEI a line.
std::string ExportText(const std::vector<std::string>& imeis);

} // namespace imei

// The IMEI syntax, the data lines of an import file, the import report and the export text.
#include "core/ImeiFiles.h"
#include "support/TempDir.h"

#include "platform/Files.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct SyntaxCase {
    const char* text;
    bool valid;
};

TEST(ImeiSyntaxTest, LengthsAndDashPlaces)
{
    const SyntaxCase cases[] = {
        {"12345678901234", false},        // 14 digits
        {"123456789012345", true},        // 15 digits
        {"12345678901234567890", true},   // 20 digits
        {"123456789012345678901", false}, // 21 digits
        {"12345678-123456-1", true},      // two dashes, 17 characters
        {"12345678-123456-", true},       // 16
        {"12345678-123456-1234", true},   // 20
        {"12345678-123456-12345", false}, // 21
        {"12345678-123456-1-12", true},   // three dashes, 20 characters
        {"12345678-123456-1-1", false},   // three dashes, 19 characters
        {"12345678-1234567890", false},   // exactly one dash
        {"1234567-81234567-12", false},   // first dash at index 7
        {"12345678-12345-67890", false},  // second dash at index 14
        {"12345678-123456-1--1", false},  // a fourth dash
        {"123456789 12345678", false},    // a blank inside
        {" 123456789012345", false},      // a blank in front: not trimmed here
        {"123456789012345\n", false},     // a line end
        {"12345678901234A", false},       // a letter
        {"1234567890123-4", false},       // one dash elsewhere
        {"---------------", false},       // dashes only
        {"", false},
    };
    for (const SyntaxCase& c : cases)
        EXPECT_EQ(imei::IsValidImei(c.text), c.valid) << "'" << c.text << "'";
}

TEST(ImeiSyntaxTest, CharactersAreDigitsAndDashes)
{
    EXPECT_TRUE(imei::IsImeiText(""));
    EXPECT_TRUE(imei::IsImeiText("0123456789-"));
    EXPECT_FALSE(imei::IsImeiText("12a"));
    EXPECT_FALSE(imei::IsImeiText("1 2"));
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        EXPECT_EQ(imei::IsImeiChar(ch), (ch >= '0' && ch <= '9') || ch == '-') << c;
    }
}

class ImeiFileTest : public vantrel_test::TempDirTest {
protected:
    // The data lines of `bytes` read in text mode, each as "<line counter>:<text>".
    std::vector<std::string> DataLines(const std::string& bytes, int size = imei::kReadBufferSize)
    {
        WriteBytes("imeis.txt", bytes);
        FILE* file = platform::OpenTextFile("imeis.txt", "r");
        EXPECT_NE(file, nullptr);
        std::vector<std::string> lines;
        if (file == nullptr)
            return lines;
        std::vector<char> buffer(static_cast<std::size_t>(size));
        int counter = 0;
        while (imei::ReadDataLine(file, buffer.data(), size, counter) != nullptr)
            lines.push_back(std::to_string(counter) + ":" + buffer.data());
        lines.push_back("end:" + std::to_string(counter));
        std::fclose(file);
        return lines;
    }
};

TEST_F(ImeiFileTest, DataLinesSkipCommentsAndEmptyLinesAndCountEveryLine)
{
    const std::string text = "# comment\r\n"
                             "\r\n"
                             "123456789012345\r\n"
                             "   \r\n"
                             " #not a comment\r\n"
                             "#another\r\n"
                             "\t12345678-123456-1\t\r\n"
                             "last without line end";
    const std::vector<std::string> expected = {
        "3:123456789012345",       "4:   ", "5: #not a comment", "7:\t12345678-123456-1\t",
        "8:last without line end", "end:8"};
    EXPECT_EQ(DataLines(text), expected);
    std::string lf = text;
    for (std::size_t at = lf.find("\r\n"); at != std::string::npos; at = lf.find("\r\n", at))
        lf.erase(at, 1);
    EXPECT_EQ(DataLines(lf), expected) << "LF only";
}

TEST_F(ImeiFileTest, LongLinesAreReadInPieces)
{
    // A line of 511 bytes fills the buffer: its line end is the next piece, an empty one.
    EXPECT_EQ(
        DataLines(std::string(511, '9') + "\r\n123456789012345\r\n"),
        (std::vector<std::string>{"1:" + std::string(511, '9'), "3:123456789012345", "end:3"}));
    EXPECT_EQ(DataLines("abcdefgh\n", 4),
              (std::vector<std::string>{"1:abc", "2:def", "3:gh", "end:3"}));
    // A piece that begins with "#" is passed over, also in the middle of a line.
    EXPECT_EQ(DataLines("ab#cd\n", 3), (std::vector<std::string>{"1:ab", "3:d", "end:3"}));
}

TEST_F(ImeiFileTest, LoneCarriageReturnEndsNoLine)
{
    // Text mode folds CR LF only; one line end is dropped from the end of a piece.
    EXPECT_EQ(DataLines("123\r456\r"), (std::vector<std::string>{"1:123\r456", "end:1"}));
}

TEST_F(ImeiFileTest, ReadErrorEndsTheLines)
{
    FILE* file = platform::OpenTextFile("write-only.txt", "w");
    ASSERT_NE(file, nullptr);
    char buffer[imei::kReadBufferSize];
    int counter = 0;
    EXPECT_EQ(imei::ReadDataLine(file, buffer, sizeof buffer, counter), nullptr);
    EXPECT_NE(std::ferror(file), 0);
    EXPECT_EQ(counter, 0);
    std::fclose(file);
}

TEST(ImeiReportTest, HeadHelpLineAndTheGroupsThatHoldLines)
{
    const imei::ImportCounts counts{3, 2, 0, 3, 11};
    const imei::RefusedLines refused{
        {"7#123456789012345", "8#111111111111111"}, {"4#", "5##x", "9#12345"}, {}};
    EXPECT_EQ(imei::ReportText("/home/dev/.cache/Vantrel/IMEI_Log.txt", "/tmp/imeis.txt", counts,
                               refused),
              "Log file     : /home/dev/.cache/Vantrel/IMEI_Log.txt\n"
              "IMEI file    : /tmp/imeis.txt\n"
              "Added        : 3\n"
              "Corrupted    : 3\n"
              "Duplicates   : 2\n"
              "Overflowed   : 0\n"
              "Lines parsed : 11\n"
              "\n"
              "Help : <Line number>#<Parsed IMEIs>\n"
              "\n"
              "[Duplicate IMEIs]\n"
              "\n"
              "7#123456789012345\n"
              "8#111111111111111\n"
              "\n"
              "[Corrupt IMEIs]\n"
              "\n"
              "4#\n"
              "5##x\n"
              "9#12345\n");
}

TEST(ImeiReportTest, OverflowedAloneAndNothingRefused)
{
    const imei::RefusedLines overflowed{{}, {}, {"1001#123456789012345"}};
    EXPECT_EQ(imei::ReportText("r", "i", {1000, 0, 1, 0, 1001}, overflowed),
              "Log file     : r\nIMEI file    : i\nAdded        : 1000\nCorrupted    : 0\n"
              "Duplicates   : 0\nOverflowed   : 1\nLines parsed : 1001\n\n"
              "Help : <Line number>#<Parsed IMEIs>\n\n"
              "\n[Overflowed IMEIs]\n\n1001#123456789012345\n");
    EXPECT_EQ(imei::ReportText("r", "i", {}, {}),
              "Log file     : r\nIMEI file    : i\nAdded        : 0\nCorrupted    : 0\n"
              "Duplicates   : 0\nOverflowed   : 0\nLines parsed : 0\n\n"
              "Help : <Line number>#<Parsed IMEIs>\n\n");
}

TEST(ImeiReportTest, EntriesAndPath)
{
    EXPECT_EQ(imei::ReportEntry(7, "123456789012345"), "7#123456789012345");
    EXPECT_EQ(imei::ReportEntry(4, ""), "4#");
    EXPECT_EQ(imei::ReportEntry(5, "#x"), "5##x");
    EXPECT_EQ(imei::ReportPathIn("/home/dev/.cache/Vantrel"),
              "/home/dev/.cache/Vantrel/IMEI_Log.txt");
    EXPECT_EQ(imei::ReportPathIn(""), "");
}

TEST(ImeiExportTest, CountLineThenOneImeiALine)
{
    EXPECT_EQ(imei::ExportText({"123456789012345", "12345678-123456-1-12"}),
              "# Exported IMEI Count : 2\n\n123456789012345\n12345678-123456-1-12\n");
    EXPECT_EQ(imei::ExportText({}), "# Exported IMEI Count : 0\n\n");
    // Items go out as the list holds them, an empty one too.
    EXPECT_EQ(imei::ExportText({""}), "# Exported IMEI Count : 1\n\n\n");
}

} // namespace

#include "platform/Files.h"
#include "support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

using vantrel_test::TempDirTest;

class TextFileTest : public TempDirTest {};

std::string ReadAllText(const std::string& path)
{
    FILE* file = platform::OpenTextFile(path, "r");
    if (file == nullptr)
        return "<none>";
    std::string text;
    char buffer[7]; // small on purpose: CR LF pairs straddle the reads
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    std::fclose(file);
    return text;
}

TEST_F(TextFileTest, WritesLineEndsAsCrLf)
{
    FILE* file = platform::OpenTextFile("out.txt", "w");
    ASSERT_NE(file, nullptr);
    std::fputs("one\ntwo\n\nlast", file);
    ASSERT_EQ(std::fclose(file), 0);
    EXPECT_EQ(ReadBytes("out.txt"), "one\r\ntwo\r\n\r\nlast");
}

TEST_F(TextFileTest, AppendModeAddsAtTheEnd)
{
    WriteBytes("log.txt", "a\r\n");
    for (const char* mode : {"a", "at"}) {
        FILE* file = platform::OpenTextFile("log.txt", mode);
        ASSERT_NE(file, nullptr);
        std::fprintf(file, "%s\n", mode);
        std::fclose(file);
    }
    EXPECT_EQ(ReadBytes("log.txt"), "a\r\na\r\nat\r\n");
}

struct ReadCase {
    const char* disk;
    const char* memory;
};

class TextReadTest : public TempDirTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(TextReadTest, FoldsCrLfOnly)
{
    WriteBytes("in.txt", GetParam().disk);
    EXPECT_EQ(ReadAllText("in.txt"), GetParam().memory);
}

INSTANTIATE_TEST_SUITE_P(LineEnds, TextReadTest,
                         ::testing::Values(ReadCase{"a\r\nb\r\n", "a\nb\n"},
                                           ReadCase{"a\nb", "a\nb"},
                                           ReadCase{"lone\rcr", "lone\rcr"},
                                           ReadCase{"end\r", "end\r"}, ReadCase{"\r\r\n", "\r\n"},
                                           ReadCase{"123456\r\n789012\r\n", "123456\n789012\n"},
                                           ReadCase{"", ""}),
                         [](const ::testing::TestParamInfo<ReadCase>& param) {
                             return "Case" + std::to_string(param.index);
                         });

// Bytes from a few letters, CR and LF, long enough to cross many reads and writes of the
// stream below: every kind of pair meets every boundary somewhere.
std::string RandomLineEnds(unsigned seed)
{
    std::string text;
    for (unsigned state = seed; text.size() < 100000;) {
        state = state * 1103515245u + 12345u;
        text += "ab\r\n"[(state >> 16) % 4];
    }
    return text;
}

// Where two texts first differ; the length of `expected` when they are equal.
std::size_t FirstDifference(const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return expected.size();
    const auto differ =
        std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    return static_cast<std::size_t>(differ.second - expected.begin()) == expected.size()
               ? expected.size() + 1 // `actual` is longer
               : static_cast<std::size_t>(differ.second - expected.begin());
}

TEST_F(TextFileTest, LongTextsFoldAndUnfoldAcrossEveryBoundary)
{
    for (const unsigned seed : {1u, 2u, 3u}) {
        std::string disk = RandomLineEnds(seed);
        if (seed == 3)
            disk += '\r'; // a CR at the very end stays
        std::string memory;
        for (std::size_t i = 0; i < disk.size(); ++i) {
            if (!(disk[i] == '\r' && i + 1 < disk.size() && disk[i + 1] == '\n'))
                memory += disk[i];
        }
        WriteBytes("in.txt", disk);
        EXPECT_EQ(FirstDifference(ReadAllText("in.txt"), memory), memory.size()) << seed;

        FILE* file = platform::OpenTextFile("out.txt", "w");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(memory.data(), 1, memory.size(), file), memory.size());
        ASSERT_EQ(std::fclose(file), 0);
        std::string crlf;
        for (const char c : memory)
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        EXPECT_EQ(FirstDifference(ReadBytes("out.txt"), crlf), crlf.size()) << seed;
    }
}

TEST_F(TextFileTest, FgetsReadsCrLfLines)
{
    WriteBytes("lines.txt", "first\r\nsecond");
    FILE* file = platform::OpenTextFile("lines.txt", "r");
    ASSERT_NE(file, nullptr);
    char line[64];
    ASSERT_NE(std::fgets(line, sizeof line, file), nullptr);
    EXPECT_STREQ(line, "first\n");
    ASSERT_NE(std::fgets(line, sizeof line, file), nullptr);
    EXPECT_STREQ(line, "second");
    EXPECT_EQ(std::fgets(line, sizeof line, file), nullptr);
    std::fclose(file);
}

TEST_F(TextFileTest, ReadUpdateModeNeedsWriteAccess)
{
    WriteBytes("ro.txt", "x\r\n");
    chmod("ro.txt", 0444);
    if (geteuid() != 0) { // root may write anyway
        EXPECT_EQ(platform::OpenTextFile("ro.txt", "r+"), nullptr);
    }
    EXPECT_EQ(platform::OpenTextFile("missing.txt", "r"), nullptr);
}

TEST_F(TextFileTest, FailedWriteShowsAtClose)
{
    FILE* file = platform::OpenTextFile("/dev/full", "w");
    ASSERT_NE(file, nullptr);
    std::fputs("data\n", file);
    EXPECT_NE(std::fclose(file), 0);
}

class PathTest : public TempDirTest {};

TEST_F(PathTest, ShortPathIsThePathWhenItExists)
{
    std::filesystem::create_directory("folder");
    EXPECT_EQ(platform::GetShortPath("folder"), "folder");
    EXPECT_EQ(platform::GetShortPath(Dir().string()), Dir().string());
    EXPECT_EQ(platform::GetShortPath("missing"), "");
    EXPECT_EQ(platform::GetShortPath(""), "");
}

TEST_F(PathTest, CurrentDirIsAbsolute)
{
    EXPECT_EQ(std::filesystem::path(platform::GetCurrentDir()), std::filesystem::canonical(Dir()));
}

TEST_F(PathTest, FoldersFilesAndSizes)
{
    EXPECT_TRUE(platform::CreateFolder("new"));
    EXPECT_FALSE(platform::CreateFolder("new"));
    EXPECT_FALSE(platform::IsRegularFile("new"));
    WriteBytes("five", "12345");
    EXPECT_TRUE(platform::IsRegularFile("five"));
    EXPECT_EQ(platform::GetFileSize("five"), 5);
    EXPECT_EQ(platform::GetFileSize("none"), -1);
    EXPECT_TRUE(platform::RemoveFile("five"));
    EXPECT_FALSE(platform::RemoveFile("five"));
}

TEST(TickCountTest, AdvancesInMilliseconds)
{
    const std::uint32_t first = platform::GetTickCount();
    usleep(20000);
    const std::uint32_t second = platform::GetTickCount();
    EXPECT_GE(static_cast<std::uint32_t>(second - first), 15U);
    EXPECT_LT(static_cast<std::uint32_t>(second - first), 5000U);
}

} // namespace

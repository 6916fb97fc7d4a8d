#include "platform/Files.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <filesystem>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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

TEST(HomeFolderTest, LeadingTildeSlashIsTheHomeFolder)
{
    const vantrel_test::ScopedEnv home("HOME", "/home/dev/");
    EXPECT_EQ(platform::GetHomeFolder(), "/home/dev");
    const struct {
        const char* typed;
        const char* expanded;
    } cases[] = {
        {"~/req", "/home/dev/req"},   {"~/a/b/req.csr", "/home/dev/a/b/req.csr"},
        {"~/", "/home/dev/"},         {"~", "~"}, // only "~/" counts
        {"~other/req", "~other/req"}, {"a/~/req", "a/~/req"},
        {" ~/req", " ~/req"}, // the page trims before it asks
        {"/abs/req", "/abs/req"},     {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ExpandHomeFolder(c.typed), c.expanded) << c.typed;
}

TEST(HomeFolderTest, WithoutAUsableHomeVariableThePasswordEntryCounts)
{
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    const std::string fromDatabase = entry->pw_dir;
    for (const char* variable : {static_cast<const char*>(nullptr), "", "relative/home"}) {
        SCOPED_TRACE(variable == nullptr ? "(unset)" : variable);
        const vantrel_test::ScopedEnv home("HOME", variable);
        const std::string expected = fromDatabase == "/" ? "/" : fromDatabase;
        EXPECT_EQ(platform::GetHomeFolder(), expected);
        EXPECT_EQ(platform::ExpandHomeFolder("~/req"),
                  (expected == "/" ? std::string() : expected) + "/req");
    }
}

TEST(HomeFolderTest, TheRootAsHomeFolderGivesNoDoubleSlash)
{
    const vantrel_test::ScopedEnv home("HOME", "/");
    EXPECT_EQ(platform::GetHomeFolder(), "/");
    EXPECT_EQ(platform::ExpandHomeFolder("~/req"), "/req");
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

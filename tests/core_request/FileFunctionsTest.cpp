// The key-file test and the creation of missing folders.
#include "core/RequestData.h"
#include "support/TempDir.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

class FileFunctionsTest : public vantrel_test::TempDirTest {
protected:
    // CreateDirectoryPath on a copy of `path` in a caller's buffer; returns what it wrote back.
    static std::string CreatePath(const std::string& path)
    {
        char buffer[CRequestData::kBufferSize] = {};
        std::strncpy(buffer, path.c_str(), sizeof buffer - 1);
        EXPECT_TRUE(CreateDirectoryPath(buffer));
        return buffer;
    }
};

TEST_F(FileFunctionsTest, IsFileNonEmptyOnlyForARegularFileWithBytes)
{
    WriteBytes("empty.key", "");
    WriteBytes("one.key", "x");
    WriteBytes("crlf.key", "\r\n");
    fs::create_directory("folder.key");
    ASSERT_EQ(::mkfifo("fifo.key", 0600), 0);
    EXPECT_FALSE(IsFileNonEmpty("missing.key"));
    EXPECT_FALSE(IsFileNonEmpty("empty.key"));
    EXPECT_TRUE(IsFileNonEmpty("one.key"));
    EXPECT_TRUE(IsFileNonEmpty("crlf.key"));
    EXPECT_FALSE(IsFileNonEmpty("folder.key"));
    EXPECT_FALSE(IsFileNonEmpty("fifo.key")); // and does not block
    EXPECT_FALSE(IsFileNonEmpty(nullptr));
}

TEST_F(FileFunctionsTest, CreatesEveryMissingFolder)
{
    EXPECT_EQ(CreatePath("a/b/c"), "a/b/c");
    EXPECT_TRUE(fs::is_directory("a/b/c"));

    const std::string absolute = (Dir() / "abs" / "deeper").string();
    EXPECT_EQ(CreatePath(absolute), absolute);
    EXPECT_TRUE(fs::is_directory(absolute));

    EXPECT_EQ(CreatePath("single"), "single");
    EXPECT_TRUE(fs::is_directory("single"));
}

TEST_F(FileFunctionsTest, ExistingPathIsLeftAsItIs)
{
    fs::create_directories("keep/inner");
    WriteBytes("keep/inner/file.txt", "x");
    EXPECT_EQ(CreatePath("keep/inner"), "keep/inner");
    EXPECT_EQ(ReadBytes("keep/inner/file.txt"), "x");
    EXPECT_EQ(CreatePath(""), "");
    EXPECT_EQ(CreatePath("/"), "/");
}

TEST_F(FileFunctionsTest, TrailingWhiteSpaceOfEachComponentGoes)
{
    EXPECT_EQ(CreatePath("work \t\v/keys\f\r\n"), "work/keys");
    EXPECT_TRUE(fs::is_directory("work/keys"));
    EXPECT_FALSE(fs::exists("work \t\v"));
    // Leading white space belongs to the name.
    EXPECT_EQ(CreatePath(" lead/ in"), " lead/ in");
    EXPECT_TRUE(fs::is_directory(" lead/ in"));
}

TEST_F(FileFunctionsTest, FolderThatCannotBeCreatedIsPassedOver)
{
    WriteBytes("plain.txt", "a file, not a folder");
    EXPECT_EQ(CreatePath("plain.txt/new/inner"), "plain.txt/new/inner");
    EXPECT_FALSE(fs::is_directory("plain.txt/new"));
    EXPECT_EQ(ReadBytes("plain.txt"), "a file, not a folder");
}

} // namespace

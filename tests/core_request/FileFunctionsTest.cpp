// The key-file test and the creation of missing folders.
#include "ChildProcess.h"
#include "core/RequestData.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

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

// A regular file with bytes is a key that Finish loads and never replaces; nothing, or an
// empty file, takes a new key; a folder or FIFO is no key file (the writer refuses it).
TEST_F(FileFunctionsTest, ExistingKeyFileIsAnythingButNothingOrAnEmptyFile)
{
    WriteBytes("empty.key", "");
    WriteBytes("one.key", "x");
    fs::create_directory("folder.key");
    ASSERT_EQ(::mkfifo("fifo.key", 0600), 0);
    fs::create_symlink("one.key", "link.key");
    fs::create_symlink("empty.key", "link-to-empty.key");
    fs::create_symlink("nowhere.key", "dangling.key");
    WriteBytes("plain.txt", "a file, not a folder");
    const struct {
        const char* path;
        bool existing;
    } cases[] = {
        {"missing.key", false},
        {"empty.key", false},
        {"link-to-empty.key", false},
        {"dangling.key", false},
        {"", false},
        {"one.key", true},
        {"link.key", true},
        {"folder.key", false},
        {"fifo.key", false},
        {"plain.txt/inner.key", false}, // no folder there: nothing can stand at the path
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsExistingKeyFile(c.path), c.existing) << c.path;
    EXPECT_FALSE(IsExistingKeyFile(nullptr));
}

// A key that its owner may not read, or that lies in a folder that may not be searched, is
// still a key: Finish loads it (and fails with the reason); no new key takes its place.
TEST_F(FileFunctionsTest, KeyThatCannotBeReadIsAnExistingKey)
{
    VANTREL_RUN_UNPRIVILEGED();
    WriteBytes("write-only.key", "-----BEGIN RSA PRIVATE KEY-----\n");
    ASSERT_EQ(::chmod("write-only.key", 0200), 0);
    fs::create_directory("closed");
    WriteBytes("closed/dev.key", "key");
    WriteBytes("closed/empty.key", "");
    ASSERT_EQ(::chmod("closed", 0), 0);
    EXPECT_FALSE(IsFileNonEmpty("write-only.key")) << "the page's test cannot open it";
    EXPECT_TRUE(IsExistingKeyFile("write-only.key"));
    EXPECT_TRUE(IsExistingKeyFile("closed/dev.key"));
    EXPECT_TRUE(IsExistingKeyFile("closed/empty.key")) << "its size cannot be told";
    ASSERT_EQ(::chmod("closed", 0700), 0);
}

// The bounded read: the size first, then at most cap + 1 bytes, whatever the size said.
TEST_F(FileFunctionsTest, SmallFileReadIsBounded)
{
    WriteBytes("four.bin", std::string("a\0b\n", 4));
    WriteBytes("five.bin", "12345");
    WriteBytes("empty.bin", "");
    struct Case {
        const char* path;
        std::size_t cap;
        SmallFileStatus status;
        std::string bytes;
    };
    const Case cases[] = {
        {"four.bin", 4, SmallFileStatus::Read, std::string("a\0b\n", 4)},
        {"five.bin", 4, SmallFileStatus::TooLarge, ""},
        {"empty.bin", 4, SmallFileStatus::Read, ""},
        {"missing.bin", 4, SmallFileStatus::CannotOpen, ""},
        {".", 4, SmallFileStatus::CannotOpen, ""},
        // A file whose size reads 0 and which holds far more: cut at cap + 1 and refused.
        {"/proc/self/status", 16, SmallFileStatus::TooLarge, ""},
        // The kernel's read error at the first byte: an error, not an empty file.
        {"/proc/self/mem", 4, SmallFileStatus::ReadError, ""},
    };
    for (const Case& c : cases) {
        std::string bytes = "left over";
        const SmallFileResult result = ReadSmallFile(c.path, bytes, c.cap);
        EXPECT_EQ(result.status, c.status) << c.path;
        EXPECT_EQ(bytes, c.bytes) << c.path;
        EXPECT_EQ(result.reason.empty(), c.status == SmallFileStatus::Read) << c.path;
    }
    std::string bytes;
    EXPECT_EQ(ReadSmallFile("/proc/self/mem", bytes).reason, "Input/output error");
    EXPECT_EQ(ReadSmallFile(".", bytes).reason, "not a regular file");
    EXPECT_EQ(ReadSmallFile("five.bin", bytes, 4).reason, "larger than 4 bytes");
    // Growing past its size (0) within the cap reads it whole.
    ASSERT_EQ(ReadSmallFile("/proc/self/status", bytes).status, SmallFileStatus::Read);
    EXPECT_EQ(bytes.rfind("Name:", 0), 0U);
    EXPECT_NE(bytes.find("\nPid:"), std::string::npos);
}

// A file that says it is empty and never ends (the page map of the whole address space) is
// cut at cap + 1 bytes, in a child with little address space to spare.
TEST_F(FileFunctionsTest, EndlessFileIsCutAtTheCap)
{
    const request_test::ChildOutcome outcome =
        request_test::RunInChild(request_test::Input::DevNull, [] {
            if (!request_test::LimitAddressSpace(rlim_t{64} << 20))
                return 10;
            std::string bytes;
            const SmallFileResult read = ReadSmallFile("/proc/self/pagemap", bytes);
            return read.status == SmallFileStatus::TooLarge &&
                           read.reason == "larger than 1048576 bytes" && bytes.empty()
                       ? 0
                       : 1;
        });
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0);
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

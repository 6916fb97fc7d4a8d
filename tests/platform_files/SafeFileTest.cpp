// The one writer: whole files or none, a link replaced rather than written through, and
// targets that are no file refused.
#include "platform/SafeFile.h"
#include "support/ProcessSupport.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::SafeFile;

class SafeFileTest : public vantrel_test::TempDirTest {
protected:
    // The names in the working folder, sorted: a temporary file left behind shows here.
    static std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator("."))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static unsigned Mode(const char* path)
    {
        struct stat info {};
        return lstat(path, &info) == 0 ? (info.st_mode & 0777U) : 0U;
    }
};

TEST_F(SafeFileTest, TargetChangesOnlyOnCommit)
{
    WriteBytes("text.txt", "old");
    {
        SafeFile text("text.txt", SafeFile::Format::Text);
        ASSERT_TRUE(text.IsOpen());
        EXPECT_TRUE(text.Write("one\ntwo\n"));
        std::fputs("three", text.Stream());
        EXPECT_EQ(ReadBytes("text.txt"), "old");
        EXPECT_TRUE(text.Commit());
        EXPECT_FALSE(text.Commit()) << "one commit per file";
    }
    EXPECT_EQ(ReadBytes("text.txt"), "one\r\ntwo\r\nthree");

    SafeFile binary("data.bin", SafeFile::Format::Binary);
    ASSERT_TRUE(binary.Write(std::string("a\nb\r\n\0z", 7)));
    ASSERT_TRUE(binary.Commit());
    EXPECT_EQ(ReadBytes("data.bin"), std::string("a\nb\r\n\0z", 7));
    EXPECT_EQ(Names(), (std::vector<std::string>{"data.bin", "text.txt"}));
}

TEST_F(SafeFileTest, UncommittedSaveLeavesNothingBehind)
{
    WriteBytes("kept.txt", "old");
    {
        SafeFile replaced("kept.txt", SafeFile::Format::Text);
        ASSERT_TRUE(replaced.Write("new"));
        SafeFile fresh("fresh.txt", SafeFile::Format::Text);
        ASSERT_TRUE(fresh.Write("new"));
    }
    EXPECT_EQ(ReadBytes("kept.txt"), "old");
    EXPECT_EQ(Names(), (std::vector<std::string>{"kept.txt"}));
}

TEST_F(SafeFileTest, PermissionsOfNewAndReplacedFiles)
{
    const mode_t previous = umask(022);
    WriteBytes("shared.txt", "old");
    ASSERT_EQ(chmod("shared.txt", 0640), 0);
    WriteBytes("wide.key", "old");
    ASSERT_EQ(chmod("wide.key", 0644), 0);
    struct Case {
        const char* path;
        SafeFile::Access access;
        unsigned mode;
    };
    const Case cases[] = {
        {"new.txt", SafeFile::Access::Shared, 0644},    // as the umask allows
        {"shared.txt", SafeFile::Access::Shared, 0640}, // the replaced file's own bits
        {"new.key", SafeFile::Access::OwnerOnly, 0600},
        {"wide.key", SafeFile::Access::OwnerOnly, 0600},
    };
    for (const Case& c : cases) {
        SafeFile file(c.path, SafeFile::Format::Binary, c.access);
        ASSERT_TRUE(file.Write("x") && file.Commit()) << c.path;
        EXPECT_EQ(Mode(c.path), c.mode) << c.path;
    }
    umask(previous);
}

// What stands at the target's place: a link is replaced (its victim stays as it is); a
// folder, a FIFO or a device is refused at once, and stays.
TEST_F(SafeFileTest, WhatStandsAtTheTarget)
{
    WriteBytes("victim.txt", "precious");
    fs::create_symlink("victim.txt", "link.txt");
    fs::create_symlink("nowhere/at/all", "dangling.txt");
    fs::create_directory("folder.txt");
    ASSERT_EQ(mkfifo("fifo.txt", 0600), 0);
    const vantrel_test::Deadline deadline;

    for (const char* link : {"link.txt", "dangling.txt"}) {
        SafeFile file(link, SafeFile::Format::Text);
        ASSERT_TRUE(file.Write("new\n") && file.Commit()) << link;
        EXPECT_FALSE(fs::is_symlink(link)) << link;
        EXPECT_EQ(ReadBytes(link), "new\r\n") << link;
    }
    EXPECT_EQ(ReadBytes("victim.txt"), "precious");
    EXPECT_FALSE(fs::exists("nowhere"));

    for (const char* refused : {"folder.txt", "fifo.txt", "/dev/null", "missing/x.txt", "", "x/"}) {
        SafeFile file(refused, SafeFile::Format::Text);
        EXPECT_FALSE(file.IsOpen()) << refused;
        EXPECT_FALSE(file.Write("x")) << refused;
        EXPECT_FALSE(file.Commit()) << refused;
    }
    EXPECT_TRUE(fs::is_directory("folder.txt"));
    EXPECT_TRUE(fs::is_fifo("fifo.txt"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"dangling.txt", "fifo.txt", "folder.txt",
                                                 "link.txt", "victim.txt"}));
}

// A target that appears as a folder while the file is written is not replaced either.
TEST_F(SafeFileTest, TargetThatBecameAFolderIsKept)
{
    SafeFile file("late.txt", SafeFile::Format::Text);
    ASSERT_TRUE(file.Write("x"));
    fs::create_directory("late.txt");
    EXPECT_FALSE(file.Commit());
    EXPECT_TRUE(fs::is_directory("late.txt"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"late.txt"}));
}

// A full disk while the file is written: the old file stays byte for byte.
TEST_F(SafeFileTest, SaveCutShortKeepsTheOldFile)
{
    const std::string old = "old content\r\n";
    WriteBytes("file.txt", old);
    const int result = vantrel_test::RunWithFileSizeLimit(1000, [] {
        SafeFile file("file.txt", SafeFile::Format::Text);
        file.Write(std::string(5000, 'x')); // may only fill the stream's buffer
        return file.Commit() ? 1 : 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadBytes("file.txt"), old);
    EXPECT_EQ(Names(), (std::vector<std::string>{"file.txt"}));
}

// A file or a folder that may not be written keeps what it holds.
TEST_F(SafeFileTest, ReadOnlyTargetOrFolderIsKept)
{
    VANTREL_RUN_UNPRIVILEGED();
    WriteBytes("ro.txt", "keep");
    ASSERT_EQ(chmod("ro.txt", 0444), 0);
    fs::create_directory("closed");
    WriteBytes("closed/inside.txt", "keep");
    ASSERT_EQ(chmod("closed", 0555), 0);
    for (const char* path : {"ro.txt", "closed/inside.txt", "closed/new.txt"}) {
        SafeFile file(path, SafeFile::Format::Text);
        EXPECT_FALSE(file.IsOpen()) << path;
        EXPECT_FALSE(file.Commit()) << path;
    }
    EXPECT_EQ(ReadBytes("ro.txt"), "keep");
    EXPECT_EQ(ReadBytes("closed/inside.txt"), "keep");
    EXPECT_FALSE(fs::exists("closed/new.txt"));
    chmod("closed", 0755);
}

} // namespace

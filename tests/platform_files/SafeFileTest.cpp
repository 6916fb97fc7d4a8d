// The one writer: whole files or none, a link replaced rather than written through, and
// targets that are no file refused.
#include "platform/SafeFile.h"
#include "support/ProcessSupport.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

#include <algorithm>
#include <cstdarg>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// What the writer did to its files, in order, as the wrapped calls below saw it.
struct FileEvent {
    enum Kind { Created, Synced, Renamed };
    Kind kind = Created;
    ino_t file = 0;      // the file (or folder) the call worked on
    bool folder = false; // Synced: the descriptor was a folder's
    unsigned mode = 0;   // Created: the bits right after the open; Renamed: just before
};

std::vector<FileEvent>* g_events = nullptr;

void Record(FileEvent::Kind kind, const struct stat& info)
{
    if (g_events != nullptr)
        g_events->push_back({kind, info.st_ino, S_ISDIR(info.st_mode), info.st_mode & 0777U});
}

// Records the file calls made while it lives.
class FileCallRecorder {
public:
    FileCallRecorder() { g_events = &m_events; }
    ~FileCallRecorder() { g_events = nullptr; }
    FileCallRecorder(const FileCallRecorder&) = delete;
    FileCallRecorder& operator=(const FileCallRecorder&) = delete;

    const std::vector<FileEvent>& Events() const { return m_events; }

    // The index of the first event of the kind (for `file`, unless 0) from `from`; -1: none.
    int Find(FileEvent::Kind kind, ino_t file = 0, std::size_t from = 0) const
    {
        for (std::size_t i = from; i < m_events.size(); ++i) {
            if (m_events[i].kind == kind && (file == 0 || m_events[i].file == file))
                return static_cast<int>(i);
        }
        return -1;
    }

private:
    std::vector<FileEvent> m_events;
};

} // namespace

// This executable is linked with --wrap=open, --wrap=fsync and --wrap=rename: the platform
// code's calls come here first and are recorded while a FileCallRecorder lives.
extern "C" int __real_open(const char* path, int flags, ...);
extern "C" int __real_fsync(int fd);
extern "C" int __real_rename(const char* from, const char* to);

extern "C" int __wrap_open(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    const int fd = __real_open(path, flags, mode);
    struct stat info {};
    if (fd >= 0 && (flags & O_CREAT) != 0 && fstat(fd, &info) == 0)
        Record(FileEvent::Created, info);
    return fd;
}

extern "C" int __wrap_fsync(int fd)
{
    struct stat info {};
    if (fstat(fd, &info) == 0)
        Record(FileEvent::Synced, info);
    return __real_fsync(fd);
}

extern "C" int __wrap_rename(const char* from, const char* to)
{
    struct stat info {};
    if (lstat(from, &info) == 0)
        Record(FileEvent::Renamed, info);
    return __real_rename(from, to);
}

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

// The temporary file holds the new contents before the target does: only its owner may read
// it until Commit gives it its final bits, right before the rename.
TEST_F(SafeFileTest, PermissionsOfNewAndReplacedFiles)
{
    // Not the usual 022, so a new file's bits show that the umask itself was taken.
    struct UmaskGuard {
        mode_t previous = umask(027);
        ~UmaskGuard() { umask(previous); }
    } const umaskGuard;
    WriteBytes("shared.txt", "old");
    ASSERT_EQ(chmod("shared.txt", 0640), 0);
    WriteBytes("private.txt", "old");
    ASSERT_EQ(chmod("private.txt", 0600), 0);
    WriteBytes("wide.key", "old");
    ASSERT_EQ(chmod("wide.key", 0644), 0);
    struct Case {
        const char* path;
        SafeFile::Access access;
        unsigned mode;
    };
    const Case cases[] = {
        {"new.txt", SafeFile::Access::Shared, 0640},    // as the umask allows
        {"shared.txt", SafeFile::Access::Shared, 0640}, // the replaced file's own bits
        {"private.txt", SafeFile::Access::Shared, 0600},
        {"new.key", SafeFile::Access::OwnerOnly, 0600},
        {"wide.key", SafeFile::Access::OwnerOnly, 0600},
    };
    for (const Case& c : cases) {
        const FileCallRecorder recorder;
        SafeFile file(c.path, SafeFile::Format::Binary, c.access);
        ASSERT_TRUE(file.Write(std::string(100000, 'x')) && file.Commit()) << c.path;
        EXPECT_EQ(Mode(c.path), c.mode) << c.path;
        const int created = recorder.Find(FileEvent::Created);
        ASSERT_GE(created, 0) << c.path;
        const FileEvent& temporary = recorder.Events()[static_cast<std::size_t>(created)];
        EXPECT_EQ(temporary.mode, 0600U) << c.path;
        const int renamed = recorder.Find(FileEvent::Renamed, temporary.file);
        ASSERT_GT(renamed, created) << c.path;
        EXPECT_EQ(recorder.Events()[static_cast<std::size_t>(renamed)].mode, c.mode) << c.path;
    }
}

// Commit syncs the file's bytes before its new name can be seen; a private key's commit also
// syncs the folder after the rename, so that the new name survives a power loss.
TEST_F(SafeFileTest, CommitSyncsTheFileBeforeTheRenameAndAKeysFolderAfterIt)
{
    struct stat folder {};
    ASSERT_EQ(stat(".", &folder), 0);
    struct Case {
        SafeFile::Access access;
        bool folderSynced;
    };
    for (const Case& c :
         {Case{SafeFile::Access::Shared, false}, Case{SafeFile::Access::OwnerOnly, true}}) {
        const bool ownerOnly = c.access == SafeFile::Access::OwnerOnly;
        const FileCallRecorder recorder;
        SafeFile file("out.txt", SafeFile::Format::Text, c.access);
        ASSERT_TRUE(file.Write("bytes\n") && file.Commit());
        const int created = recorder.Find(FileEvent::Created);
        ASSERT_GE(created, 0);
        const ino_t written = recorder.Events()[static_cast<std::size_t>(created)].file;
        const int synced = recorder.Find(FileEvent::Synced, written);
        const int renamed = recorder.Find(FileEvent::Renamed, written);
        ASSERT_GE(renamed, 0) << ownerOnly;
        EXPECT_GE(synced, 0) << ownerOnly;
        EXPECT_LT(synced, renamed) << ownerOnly;
        const int folderSynced =
            recorder.Find(FileEvent::Synced, folder.st_ino, static_cast<std::size_t>(renamed));
        EXPECT_EQ(folderSynced >= 0, c.folderSynced) << ownerOnly;
    }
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

// The one writer: whole files or none, a link replaced rather than written through, and
// targets that are no file refused.
#include "platform/SafeFile.h"
#include "support/ProcessSupport.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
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
    off_t size = 0;      // the bytes the file held at the time
};

std::vector<FileEvent>* g_events = nullptr;
// Runs before each rename (or link) of the writer, with its two names.
std::function<void(const std::string& from, const std::string& to)> g_beforeRename;
// Set: renames that must not replace a file fail as on a file system that cannot do them.
bool g_noReplaceUnknown = false;
// Not 0: the sync of a folder fails with this error.
int g_folderSyncError = 0;
// Not 0: the open of a folder fails with this error; the opens so failed are counted.
int g_folderOpenError = 0;
int g_folderOpensFailed = 0;

void Record(FileEvent::Kind kind, const struct stat& info)
{
    if (g_events != nullptr)
        g_events->push_back(
            {kind, info.st_ino, S_ISDIR(info.st_mode), info.st_mode & 0777U, info.st_size});
}

void BeforeRename(const char* from, const char* to)
{
    struct stat info {};
    if (lstat(from, &info) == 0)
        Record(FileEvent::Renamed, info);
    if (g_beforeRename)
        g_beforeRename(from, to);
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

// This executable is linked with --wrap=open, --wrap=fsync, --wrap=rename, --wrap=renameat2
// and --wrap=link: the platform code's calls come here first and are recorded while a
// FileCallRecorder lives.
extern "C" int __real_open(const char* path, int flags, ...);
extern "C" int __real_fsync(int fd);
extern "C" int __real_rename(const char* from, const char* to);
extern "C" int __real_renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                                unsigned flags);
extern "C" int __real_link(const char* from, const char* to);

extern "C" int __wrap_open(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    if (g_folderOpenError != 0 && (flags & O_DIRECTORY) != 0) {
        ++g_folderOpensFailed;
        errno = g_folderOpenError;
        return -1;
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
    if (g_folderSyncError != 0 && S_ISDIR(info.st_mode)) {
        errno = g_folderSyncError;
        return -1;
    }
    return __real_fsync(fd);
}

extern "C" int __wrap_rename(const char* from, const char* to)
{
    BeforeRename(from, to);
    return __real_rename(from, to);
}

extern "C" int __wrap_renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                                unsigned flags)
{
    BeforeRename(from, to);
    if (g_noReplaceUnknown && (flags & RENAME_NOREPLACE) != 0) {
        errno = EINVAL;
        return -1;
    }
    return __real_renameat2(fromFolder, from, toFolder, to, flags);
}

extern "C" int __wrap_link(const char* from, const char* to)
{
    BeforeRename(from, to);
    return __real_link(from, to);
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

// Commit syncs the file's bytes (all of them: the streams are flushed first) before its new
// name can be seen; an owner-only commit also syncs the folder after the rename, so that the
// new name survives a power loss.
TEST_F(SafeFileTest, CommitSyncsTheFileBeforeTheRenameAndAKeysFolderAfterIt)
{
    struct stat folder {};
    ASSERT_EQ(stat(".", &folder), 0);
    struct Case {
        SafeFile::Access access;
        SafeFile::Placement placement;
        bool folderSynced;
    };
    const Case cases[] = {
        {SafeFile::Access::Shared, SafeFile::Placement::Replace, false},
        {SafeFile::Access::OwnerOnly, SafeFile::Placement::Replace, true},
        {SafeFile::Access::OwnerOnly, SafeFile::Placement::NewOnly, true},
    };
    // Less than a stream's buffer: without the flush none of it would be in the file.
    const std::string text = "bytes\nmore bytes\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.access) * 2 + static_cast<int>(c.placement));
        std::remove("out.txt");
        const FileCallRecorder recorder;
        SafeFile file("out.txt", SafeFile::Format::Text, c.access, c.placement);
        ASSERT_TRUE(file.Write(text) && file.Commit());
        const int created = recorder.Find(FileEvent::Created);
        ASSERT_GE(created, 0);
        const ino_t written = recorder.Events()[static_cast<std::size_t>(created)].file;
        const int synced = recorder.Find(FileEvent::Synced, written);
        const int renamed = recorder.Find(FileEvent::Renamed, written);
        ASSERT_GE(renamed, 0);
        ASSERT_GE(synced, 0);
        EXPECT_LT(synced, renamed);
        EXPECT_EQ(recorder.Events()[static_cast<std::size_t>(synced)].size,
                  static_cast<off_t>(ReadBytes("out.txt").size()))
            << "synced before every byte was in the file";
        const int folderSynced =
            recorder.Find(FileEvent::Synced, folder.st_ino, static_cast<std::size_t>(renamed));
        EXPECT_EQ(folderSynced >= 0, c.folderSynced);
    }
}

// A failed folder sync after an owner-only rename fails the commit; the file stays in place,
// whole: only its name may not survive a power loss.
TEST_F(SafeFileTest, FailedFolderSyncFailsTheCommitAndKeepsTheFile)
{
    struct FolderSyncFault {
        FolderSyncFault() { g_folderSyncError = EIO; }
        ~FolderSyncFault() { g_folderSyncError = 0; }
    } const fault;
    WriteBytes("report.txt", "old");
    const struct {
        const char* path;
        SafeFile::Placement placement;
    } cases[] = {{"report.txt", SafeFile::Placement::Replace},
                 {"new.key", SafeFile::Placement::NewOnly}};
    for (const auto& c : cases) {
        SafeFile file(c.path, SafeFile::Format::Binary, SafeFile::Access::OwnerOnly, c.placement);
        ASSERT_TRUE(file.Write("new bytes")) << c.path;
        EXPECT_FALSE(file.Commit()) << c.path;
        EXPECT_EQ(file.LastFailure(), SafeFile::Failure::FolderNotSynced) << c.path;
        EXPECT_EQ(file.LastError(), EIO) << c.path;
        EXPECT_EQ(ReadBytes(c.path), "new bytes") << c.path;
        EXPECT_EQ(Mode(c.path), 0600U) << c.path;
    }
    // Only owner-only files wait for the folder.
    SafeFile shared("shared.txt", SafeFile::Format::Binary);
    EXPECT_TRUE(shared.Write("x") && shared.Commit());
    EXPECT_EQ(shared.LastFailure(), SafeFile::Failure::None);
    EXPECT_EQ(Names(), (std::vector<std::string>{"new.key", "report.txt", "shared.txt"}));
}

// A folder that can never be synced (the user may not read it, or its file system syncs no
// folders) is no failure: the commit had nothing more to do.
TEST_F(SafeFileTest, FolderThatCannotBeSyncedAtAllIsNoFailure)
{
    for (const bool atOpen : {true, false}) {
        SCOPED_TRACE(atOpen ? "open refused" : "sync refused");
        g_folderOpensFailed = 0;
        FileCallRecorder recorder;
        (atOpen ? g_folderOpenError : g_folderSyncError) = atOpen ? EACCES : EINVAL;
        SafeFile file("new.key", SafeFile::Format::Binary, SafeFile::Access::OwnerOnly,
                      SafeFile::Placement::NewOnly);
        const bool committed = file.Write("new bytes") && file.Commit();
        g_folderOpenError = g_folderSyncError = 0;
        EXPECT_TRUE(committed);
        EXPECT_EQ(file.LastFailure(), SafeFile::Failure::None);
        EXPECT_EQ(ReadBytes("new.key"), "new bytes");
        // The fault was met: the folder's open failed, or its sync was tried.
        if (atOpen) {
            EXPECT_EQ(g_folderOpensFailed, 1);
        } else {
            const std::vector<FileEvent>& events = recorder.Events();
            EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const FileEvent& event) {
                return event.kind == FileEvent::Synced && event.folder;
            }));
        }
        fs::remove("new.key");
    }
}

// A new-only target (a private key) is never replaced, whatever comes to its name at the last
// moment, on a file system with a rename that refuses to replace and on one without (a link
// then takes the name). Only what holds no bytes gives way (an empty file, a link to one or
// to nothing), and only while it is what was there: whatever stands in its place instead stays.
TEST_F(SafeFileTest, NewOnlyTargetIsNeverReplaced)
{
    const std::string target = "dev.key";
    WriteBytes("old.key", "the old key\n");
    WriteBytes("empty", "");
    // Puts `bytes` at the target's name at once, over whatever stands there.
    const auto putAtTarget = [target](const std::string& bytes) {
        WriteBytes("incoming", bytes);
        ASSERT_EQ(__real_rename("incoming", target.c_str()), 0);
    };
    struct Case {
        const char* name;
        std::function<void()> before; // before the file is opened
        // Before each rename of the commit, with its names.
        std::function<void(const std::string& from, const std::string& to)> late;
        bool committed;
        std::string kept; // what the target holds when not committed
    };
    const Case cases[] = {
        {"nothing there", [] {}, nullptr, true, ""},
        {"empty file", [&] { WriteBytes(target, ""); }, nullptr, true, ""},
        {"link to an empty file", [&] { fs::create_symlink("empty", target); }, nullptr, true, ""},
        {"link to nothing", [&] { fs::create_symlink("nowhere", target); }, nullptr, true, ""},
        {"key made just before the commit", [] {},
         [&](const std::string&, const std::string& to) {
             if (to == target && !fs::exists(target))
                 WriteBytes(target, "the other key\n");
         },
         false, "the other key\n"},
        {"link to a key made just before the commit", [] {},
         [&](const std::string&, const std::string& to) {
             if (to == target && !fs::is_symlink(target))
                 fs::create_symlink("old.key", target);
         },
         false, "the old key\n"},
        {"empty file filled just before the commit", [&] { WriteBytes(target, ""); },
         [&](const std::string&, const std::string& to) {
             if (to == target && fs::file_size(target) == 0)
                 WriteBytes(target, "filled in place\n");
         },
         false, "filled in place\n"},
        {"empty file filled as it is moved away", [&] { WriteBytes(target, ""); },
         [&](const std::string& from, const std::string&) {
             if (from == target && fs::file_size(target) == 0)
                 std::ofstream(target, std::ios::app) << "filled as it is moved\n";
         },
         false, "filled as it is moved\n"},
        {"empty file replaced as it is moved away", [&] { WriteBytes(target, ""); },
         [&](const std::string& from, const std::string&) {
             if (from == target && fs::file_size(target) == 0)
                 putAtTarget("the other key\n");
         },
         false, "the other key\n"},
    };
    for (const bool noReplaceKnown : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (noReplaceKnown ? "" : ", link"));
            fs::remove(target);
            c.before();
            g_noReplaceUnknown = !noReplaceKnown;
            SafeFile file(target, SafeFile::Format::Binary, SafeFile::Access::OwnerOnly,
                          SafeFile::Placement::NewOnly);
            ASSERT_TRUE(file.Write("new key\n"));
            g_beforeRename = c.late;
            const bool committed = file.Commit();
            g_beforeRename = nullptr;
            g_noReplaceUnknown = false;
            EXPECT_EQ(committed, c.committed);
            if (c.committed) {
                EXPECT_FALSE(fs::is_symlink(target));
                EXPECT_EQ(ReadBytes(target), "new key\n");
                EXPECT_EQ(Mode(target.c_str()), 0600U);
            } else {
                EXPECT_EQ(file.LastFailure(), SafeFile::Failure::TargetExists);
                EXPECT_EQ(ReadBytes(target), c.kept);
            }
            EXPECT_EQ(ReadBytes("old.key"), "the old key\n");
            EXPECT_EQ(ReadBytes("empty"), "");
            EXPECT_EQ(Names(), (std::vector<std::string>{target, "empty", "old.key"}))
                << "a temporary file is left";
        }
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

#include "platform/Files.h"
#include "support/ProcessSupport.h"
#include "support/ScopedEnv.h"
#include "support/SyscallFaults.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

// Unbuffered, the stream asks for one byte at a time: a CR must be settled with no room left.
TEST_P(TextReadTest, FoldsCrLfOnlyOneByteAtATime)
{
    WriteBytes("in.txt", GetParam().disk);
    FILE* file = platform::OpenTextFile("in.txt", "r");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::setvbuf(file, nullptr, _IONBF, 0), 0);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
        text += static_cast<char>(c);
    EXPECT_FALSE(std::ferror(file));
    std::fclose(file);
    EXPECT_EQ(text, GetParam().memory);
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
    VANTREL_RUN_UNPRIVILEGED();
    WriteBytes("ro.txt", "x\r\n");
    ASSERT_EQ(chmod("ro.txt", 0444), 0);
    EXPECT_EQ(platform::OpenTextFile("ro.txt", "r+"), nullptr);
    FILE* readOnly = platform::OpenTextFile("ro.txt", "r");
    ASSERT_NE(readOnly, nullptr);
    std::fclose(readOnly);
    EXPECT_EQ(platform::OpenTextFile("missing.txt", "r"), nullptr);

    // Unreadable: no open for reading at all, and no size.
    WriteBytes("secret.txt", "x");
    ASSERT_EQ(chmod("secret.txt", 0), 0);
    EXPECT_FALSE(platform::IsReadableFile("secret.txt"));
    EXPECT_EQ(platform::OpenBinaryFile("secret.txt"), nullptr);
    EXPECT_EQ(platform::GetFileSize("secret.txt"), -1);
}

// Whatever a reader is given, only a regular file opens, and nothing waits for a FIFO's
// writer or reads a device without end.
TEST_F(TextFileTest, OnlyARegularFileOpensForReading)
{
    WriteBytes("regular.txt", "text\r\n");
    std::filesystem::create_symlink("regular.txt", "link-to-regular");
    std::filesystem::create_directory("folder");
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    std::filesystem::create_symlink("/dev/zero", "link-to-zero");
    std::filesystem::create_symlink("fifo", "link-to-fifo");
    struct Case {
        const char* path;
        bool opens;
    };
    const Case cases[] = {
        {"regular.txt", true}, {"link-to-regular", true}, {"folder", false},
        {"fifo", false},       {"link-to-zero", false},   {"link-to-fifo", false},
        {"/dev/null", false},  {"missing", false},
    };
    const vantrel_test::Deadline deadline;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        for (const int access : {O_RDONLY, O_RDWR}) {
            const int fd = platform::OpenRegularFile(c.path, access);
            EXPECT_EQ(fd >= 0, c.opens);
            if (fd >= 0) {
                EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "blocking again";
                EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
                close(fd);
            }
        }
        for (const char* mode : {"r", "r+"}) {
            FILE* file = platform::OpenTextFile(c.path, mode);
            EXPECT_EQ(file != nullptr, c.opens) << mode;
            if (file != nullptr)
                std::fclose(file);
        }
        FILE* binary = platform::OpenBinaryFile(c.path);
        EXPECT_EQ(binary != nullptr, c.opens);
        if (binary != nullptr)
            std::fclose(binary);
        EXPECT_EQ(platform::IsReadableFile(c.path), c.opens);
        EXPECT_EQ(platform::GetFileSize(c.path), c.opens ? 6 : -1);
    }
}

// The names in the working folder, sorted.
std::vector<std::string> NamesHere()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Writing and appending (the log) never go through a link and never into a FIFO.
TEST_F(TextFileTest, WritingOpensARegularFileOnly)
{
    WriteBytes("victim.txt", "precious");
    std::filesystem::create_symlink("victim.txt", "link.txt");
    ASSERT_EQ(mkfifo("fifo.txt", 0600), 0);
    std::filesystem::create_directory("folder.txt");
    const vantrel_test::Deadline deadline;
    for (const char* path : {"link.txt", "fifo.txt", "folder.txt"}) {
        for (const char* mode : {"w", "a", "w+"}) {
            FILE* file = platform::OpenTextFile(path, mode);
            EXPECT_EQ(file, nullptr) << path << " " << mode;
            if (file != nullptr)
                std::fclose(file);
        }
    }
    EXPECT_EQ(ReadBytes("victim.txt"), "precious");
    EXPECT_TRUE(std::filesystem::is_fifo("fifo.txt"));
}

// A file that has another name (a hard link) is replaced by a file of its own before it is
// written: the other name keeps its bytes. Appending keeps the file's bytes (more than one
// piece of the copy), and a replacement keeps the permission bits.
TEST_F(TextFileTest, WritingNeverGoesThroughAHardLink)
{
    std::string old;
    for (int i = 0; old.size() < 200000; ++i)
        old += "line " + std::to_string(i) + "\r\n";
    struct Case {
        const char* mode;
        std::string expected;
    };
    const Case cases[] = {{"w", "new\r\n"}, {"w+", "new\r\n"}, {"a", old + "new\r\n"}};
    for (const Case& c : cases) {
        std::filesystem::remove("log.txt");
        std::filesystem::remove("other.txt");
        WriteBytes("other.txt", old);
        ASSERT_EQ(chmod("other.txt", 0640), 0);
        ASSERT_EQ(link("other.txt", "log.txt"), 0);
        FILE* file = platform::OpenTextFile("log.txt", c.mode);
        ASSERT_NE(file, nullptr) << c.mode;
        std::fputs("new\n", file);
        EXPECT_EQ(std::fclose(file), 0) << c.mode;
        // Compared whole: a diff of 200 KB texts would take long.
        const std::string kept = ReadBytes("other.txt");
        const std::string written = ReadBytes("log.txt");
        EXPECT_TRUE(kept == old) << c.mode << ": " << kept.size() << " bytes";
        EXPECT_TRUE(written == c.expected) << c.mode << ": " << written.size() << " bytes";
        struct stat info {};
        ASSERT_EQ(stat("log.txt", &info), 0);
        EXPECT_EQ(info.st_nlink, 1U) << c.mode;
        EXPECT_EQ(info.st_mode & 0777U, 0640U) << c.mode;
    }
    EXPECT_EQ(NamesHere(), (std::vector<std::string>{"log.txt", "other.txt"}));
}

// A read error while the old bytes of a hard-linked file are copied (to append to them) fails
// the open, as a log that lost its earlier lines would otherwise go on: the file and its other
// name keep their bytes and stay one file, and no copy is left beside them.
TEST_F(TextFileTest, ReadErrorWhileCopyingAHardLinkFailsTheAppend)
{
    const std::string folder = std::filesystem::canonical(".").string();
    std::string old;
    for (int i = 0; old.size() < 200000; ++i)
        old += "line " + std::to_string(i) + "\r\n";
    WriteBytes("other.txt", old);
    ASSERT_EQ(link("other.txt", "log.txt"), 0);
    {
        // The second read: the first piece of the copy is written already.
        const vantrel_test::SyscallFault fault(vantrel_test::FileCall::Read, folder, "log.txt", 2,
                                               EIO);
        VANTREL_REQUIRE_SYSCALL_FAULTS(fault);
        FILE* file = platform::OpenTextFile("log.txt", "a");
        EXPECT_TRUE(fault.Injected());
        EXPECT_EQ(file, nullptr);
        if (file != nullptr)
            std::fclose(file);
    }
    for (const char* name : {"log.txt", "other.txt"}) {
        const std::string kept = ReadBytes(name);
        EXPECT_TRUE(kept == old) << name << ": " << kept.size() << " bytes";
    }
    struct stat info {};
    ASSERT_EQ(stat("log.txt", &info), 0);
    EXPECT_EQ(info.st_nlink, 2U);
    EXPECT_EQ(NamesHere(), (std::vector<std::string>{"log.txt", "other.txt"}));
}

// One failed read(2) or write(2) in the middle of a large text is an error of the stream, as
// the C library asks of a stream's own functions (a write function that gave -1 made it copy
// past its buffer): the bytes before it arrive whole and the program goes on.
TEST_F(TextFileTest, FailedCallInTheMiddleIsAStreamError)
{
    const std::string folder = std::filesystem::canonical(".").string();
    const std::string text(300000, '\n'); // every byte doubles on disk
    for (const vantrel_test::FileCall call :
         {vantrel_test::FileCall::Write, vantrel_test::FileCall::Read}) {
        SCOPED_TRACE(vantrel_test::FileCallName(call));
        WriteBytes("big.txt", platform::ToDiskText(text));
        const vantrel_test::SyscallFault fault(call, folder, "big.txt", 3, EIO);
        VANTREL_REQUIRE_SYSCALL_FAULTS(fault);
        FILE* file =
            platform::OpenTextFile("big.txt", call == vantrel_test::FileCall::Write ? "w" : "r");
        ASSERT_NE(file, nullptr);
        std::string read(text.size(), '\0');
        const std::size_t done = call == vantrel_test::FileCall::Write
                                     ? std::fwrite(text.data(), 1, text.size(), file)
                                     : std::fread(read.data(), 1, read.size(), file);
        EXPECT_TRUE(fault.Injected());
        EXPECT_LT(done, text.size());
        EXPECT_NE(std::ferror(file), 0);
        if (call == vantrel_test::FileCall::Read) {
            EXPECT_EQ(read.find_first_not_of('\n'), done)
                << "the bytes before the failed call arrive whole";
        }
        std::fclose(file);
        if (call == vantrel_test::FileCall::Write) {
            // What reached the disk is whole line ends only, and less than the text.
            const std::string disk = ReadBytes("big.txt");
            EXPECT_FALSE(disk.empty());
            EXPECT_LT(disk.size(), 2 * text.size());
            EXPECT_EQ(disk.size() % 2, 0u);
            EXPECT_EQ(disk, platform::ToDiskText(std::string(disk.size() / 2, '\n')));
        }
    }
}

TEST_F(TextFileTest, FailedWriteShowsAtClose)
{
    const int result = vantrel_test::RunWithFileSizeLimit(100, [] {
        FILE* file = platform::OpenTextFile("big.txt", "w");
        if (file == nullptr)
            return 2;
        std::fputs(std::string(500, 'x').c_str(), file);
        return std::fclose(file) != 0 ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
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
    const std::optional<std::string> current = platform::GetCurrentDir();
    ASSERT_TRUE(current);
    EXPECT_EQ(std::filesystem::path(*current), std::filesystem::canonical(Dir()));
    EXPECT_EQ(platform::AbsolutePath("a.csr"), *current + "/a.csr");
    EXPECT_EQ(platform::AbsolutePath("/x/a.csr"), "/x/a.csr");
}

// A working directory that was removed has no name: no path is made up for it ("" and a
// file at "/").
TEST_F(PathTest, RemovedWorkingDirectoryIsUnknown)
{
    std::filesystem::create_directory("gone");
    std::filesystem::current_path("gone");
    std::filesystem::remove(Dir() / "gone");
    EXPECT_EQ(platform::GetCurrentDir(), std::nullopt);
    EXPECT_EQ(platform::AbsolutePath("a.csr"), std::nullopt);
    EXPECT_EQ(platform::AbsolutePath("/x/a.csr"), "/x/a.csr");
}

TEST_F(PathTest, FoldersFilesAndSizes)
{
    EXPECT_TRUE(platform::CreateFolder("new"));
    EXPECT_FALSE(platform::CreateFolder("new"));
    EXPECT_FALSE(platform::IsReadableFile("new"));
    EXPECT_TRUE(platform::IsFolder("new"));
    WriteBytes("five", "12345");
    EXPECT_TRUE(platform::IsReadableFile("five"));
    EXPECT_FALSE(platform::IsFolder("five"));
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

TEST_F(PathTest, AnythingAtAPathExists)
{
    WriteBytes("file", "x");
    std::filesystem::create_directory("folder");
    std::filesystem::create_symlink("nowhere", "dangling");
    for (const char* present : {"file", "folder", "dangling"})
        EXPECT_TRUE(platform::PathExists(present)) << present;
    EXPECT_FALSE(platform::PathExists("missing"));
    EXPECT_FALSE(platform::PathExists(""));
}

TEST_F(PathTest, OnlyAFolderFifoOrDeviceIsANonFileItem)
{
    WriteBytes("file", "x");
    WriteBytes("unreadable", "x");
    std::filesystem::permissions("unreadable", std::filesystem::perms::none);
    std::filesystem::create_directory("folder");
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    std::filesystem::create_symlink("folder", "to-folder");
    std::filesystem::create_symlink("file", "to-file");
    std::filesystem::create_symlink("nowhere", "dangling");
    for (const char* item : {"folder", "fifo", "to-folder", "/dev/null", "folder/"})
        EXPECT_TRUE(platform::IsNonFileItem(item)) << item;
    for (const char* item : {"file", "unreadable", "to-file", "dangling", "missing", ""})
        EXPECT_FALSE(platform::IsNonFileItem(item)) << item;
}

// The entries inside the test folder, relative to it; the folder and those above it (on the
// way to it) are left out.
std::vector<std::string> InsideFolder(const std::vector<std::filesystem::path>& entries)
{
    const std::filesystem::path folder = std::filesystem::canonical(".");
    std::vector<std::string> inside;
    for (const std::filesystem::path& entry : entries) {
        const std::string relative = entry.lexically_relative(folder).string();
        if (relative != "." && relative.rfind("..", 0) != 0)
            inside.push_back(relative);
    }
    return inside;
}

// Every folder and link on a name's way is seen, also inside link targets and theirs, and ".."
// is taken after the link it follows is resolved.
TEST_F(PathTest, WalkSeesEveryEntryOnTheWay)
{
    namespace fs = std::filesystem;
    fs::create_directories("a/b");
    fs::create_directory_symlink("a", "l1");
    fs::create_directory_symlink("l1", "l2");
    fs::create_directory("c");
    fs::create_directory_symlink("../l2", "c/lc");
    fs::create_directory_symlink("a/b", "L");
    fs::create_symlink("a/real", "k");
    fs::create_directory_symlink(fs::canonical("a"), "abs");
    fs::create_directory_symlink("loop", "loop");
    struct Case {
        const char* path;
        bool followLastLink;
        std::vector<std::string> given;
        std::vector<std::string> followed;
        const char* place;
    };
    const std::vector<std::string> none;
    const Case cases[] = {
        {"c/lc/x", false, {"c", "c/lc"}, {"l2", "l1", "a"}, "a/x"},
        {"L/../x", false, {"L"}, {"a", "a/b"}, "a/x"},
        {"k", true, {"k"}, {"a"}, "a/real"},
        {"k", false, none, none, "k"},
        {"abs/x", false, {"abs"}, {"a"}, "a/x"},
        {"./a/./b/../x", false, {"a", "a/b"}, none, "a/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const platform::PathWalk walk = platform::WalkPath(c.path, c.followLastLink);
        EXPECT_EQ(InsideFolder(walk.given), c.given);
        EXPECT_EQ(InsideFolder(walk.followed), c.followed);
        EXPECT_EQ(InsideFolder({walk.place}), std::vector<std::string>{c.place});
    }
    // A link that leads to itself ends the walk as the system ends a lookup.
    EXPECT_EQ(InsideFolder({platform::WalkPath("loop/x", false).place}),
              std::vector<std::string>{"loop/x"});
}

TEST_F(PathTest, PrivateFolderAndItsParentsAreTheOwnersOnly)
{
    const auto mode = [](const std::filesystem::path& path) {
        struct stat info {};
        EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 0777;
    };
    std::filesystem::create_directory("shared");
    std::filesystem::permissions("shared", std::filesystem::perms(0755));
    EXPECT_TRUE(platform::CreatePrivateFolder((Dir() / "shared/cache/Vantrel").string()));
    EXPECT_EQ(mode(Dir() / "shared/cache/Vantrel"), 0700u);
    EXPECT_EQ(mode(Dir() / "shared/cache"), 0700u);
    EXPECT_EQ(mode(Dir() / "shared"), 0755u) << "an existing folder keeps its mode";
    EXPECT_TRUE(platform::CreatePrivateFolder("shared/cache")) << "already there";
    EXPECT_TRUE(platform::CreatePrivateFolder("relative/inner"));
    EXPECT_TRUE(std::filesystem::is_directory("relative/inner"));

    WriteBytes("file", "x");
    EXPECT_FALSE(platform::CreatePrivateFolder("file"));
    EXPECT_FALSE(platform::CreatePrivateFolder("file/inner"));
    EXPECT_FALSE(platform::CreatePrivateFolder(""));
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

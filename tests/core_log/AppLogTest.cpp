#include "core/AppLog.h"
#include "support/ProcessSupport.h"
#include "support/TempDir.h"

#include <ctime>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The boot clock's reading in milliseconds while a test sets it; none: the real clock.
std::optional<unsigned long long> g_bootClockMs;

} // namespace

// The log's time stamps are the tick count, read from CLOCK_BOOTTIME. This executable is
// linked with --wrap=clock_gettime, so every call of the program's code comes here and a
// test can make the machine look up for 25 or 50 days.
extern "C" int __real_clock_gettime(clockid_t clock, timespec* time);
extern "C" int __wrap_clock_gettime(clockid_t clock, timespec* time)
{
    if (clock != CLOCK_BOOTTIME || !g_bootClockMs)
        return __real_clock_gettime(clock, time);
    time->tv_sec = static_cast<time_t>(*g_bootClockMs / 1000);
    time->tv_nsec = static_cast<long>(*g_bootClockMs % 1000) * 1000000L;
    return 0;
}

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using vantrel_test::TempDirTest;

// Set once any test has touched the logger: the start-up test needs the logger's first use.
bool g_loggerUsed = false;

// The file's lines without their CR LF; a line that lacks CR LF is reported as "<bad end>".
std::vector<std::string> LogLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", begin);
        if (end == std::string::npos) {
            lines.push_back("<bad end>" + bytes.substr(begin));
            break;
        }
        lines.push_back(bytes.substr(begin, end - begin));
        begin = end + 2;
    }
    return lines;
}

// "<ticks> [<level>] <text>" with the ticks' digits (a minus sign after 2^31 ms) dropped.
std::string WithoutTicks(const std::string& line)
{
    static const std::regex prefix(R"(^-?[0-9]+ (\[[A-Za-z ]+\] .*)$)");
    std::smatch match;
    return std::regex_match(line, match, prefix) ? match[1].str() : "<no prefix>" + line;
}

// The logger as the application leaves it after its start-up.
CAppLog* StartedLog()
{
    g_loggerUsed = true;
    CAppLog* log = CAppLog::GetInstance();
    log->Open("AppLog.txt");
    log->Close();
    log->SetTruncate(false);
    log->SetLevel(LOG_DBG_MAX);
    return log;
}

class LogFileTest : public TempDirTest {
protected:
    // The lines of "AppLog.txt" without their ticks.
    static std::vector<std::string> LoggedTexts()
    {
        std::vector<std::string> texts;
        for (const std::string& line : LogLines(ReadBytes("AppLog.txt")))
            texts.push_back(WithoutTicks(line));
        return texts;
    }
};

class AppLogStartupTest : public LogFileTest {};

// Must be the logger's first use in the process; ctest runs every test in a process of its own.
TEST_F(AppLogStartupTest, EmptiesThePreviousRunThenAppendsEveryLevel)
{
    if (g_loggerUsed)
        GTEST_SKIP() << "needs a process in which the logger was not used yet";
    g_loggerUsed = true;
    WriteBytes("AppLog.txt", "123 [Info] line of the previous run\r\n");

    CAppLog* log = CAppLog::GetInstance();
    EXPECT_EQ(ReadBytes("AppLog.txt"), "");
    EXPECT_EQ(CAppLog::GetInstance(), log);

    // Before start-up the threshold is LOG_INFO (and every open still empties the file).
    log->Log(LOG_DBG_MAX, "dropped");
    EXPECT_EQ(ReadBytes("AppLog.txt"), "");
    log->Log(LOG_INFO, "before start-up");
    EXPECT_THAT(LoggedTexts(), ElementsAre("[Info] before start-up"));

    log->Open("AppLog.txt");
    log->Close();
    EXPECT_EQ(ReadBytes("AppLog.txt"), "");
    log->SetTruncate(false);
    log->SetLevel(LOG_DBG_MAX);

    log->Log(LOG_DBG_MAX, "Vantrel Application being launched..!");
    log->Log(LOG_INFO, "second");
    log->LogInfo("third");
    EXPECT_THAT(LoggedTexts(), ElementsAre("[Dbg Max] Vantrel Application being launched..!",
                                           "[Info] second", "[Info] third"));
}

class AppLogTest : public LogFileTest {};

TEST_F(AppLogTest, LineShapeIsTicksLevelNameAndTextWithCrLf)
{
    CAppLog* log = StartedLog();
    for (int level = LOG_CRITICAL; level <= LOG_DBG_MAX; ++level)
        log->Log(level, "level %d", level);

    const std::string bytes = ReadBytes("AppLog.txt");
    const std::regex line(R"(^(-?[0-9]+ \[[A-Za-z ]+\] level [0-6]\r\n){7}$)");
    EXPECT_TRUE(std::regex_match(bytes, line)) << bytes;
    EXPECT_THAT(LoggedTexts(),
                ElementsAre("[Critical] level 0", "[Error] level 1", "[Warning] level 2",
                            "[Info] level 3", "[Dbg Min] level 4", "[Dbg Avg] level 5",
                            "[Dbg Max] level 6"));
}

TEST_F(AppLogTest, TicksFromTwoToTheThirtyFirstOnReadNegative)
{
    struct Case {
        unsigned long long bootMs;
        const char* stamp;
    };
    const Case cases[] = {
        {2147483647ULL, "2147483647"},  // 2^31 - 1 ms, about 24.9 days
        {2147483648ULL, "-2147483648"}, // 2^31 ms
        {4294967295ULL, "-1"},          // 2^32 - 1 ms, about 49.7 days
        {4294967303ULL, "7"},           // the 32-bit count wrapped
    };
    CAppLog* log = StartedLog();
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        g_bootClockMs = c.bootMs;
        log->Log(LOG_ERROR, "by %s", "format");
        log->LogInfo("literal");
        expected.push_back(std::string(c.stamp) + " [Error] by format");
        expected.push_back(std::string(c.stamp) + " [Info] literal");
    }
    g_bootClockMs.reset();
    EXPECT_THAT(LogLines(ReadBytes("AppLog.txt")), ElementsAreArray(expected));
}

TEST_F(AppLogTest, ThresholdWritesLevelsUpToIt)
{
    CAppLog* log = StartedLog();
    struct Case {
        int threshold;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {LOG_CRITICAL, {"[Critical] 0"}},
        {LOG_WARNING, {"[Critical] 0", "[Error] 1", "[Warning] 2"}},
        {LOG_INFO, {"[Critical] 0", "[Error] 1", "[Warning] 2", "[Info] 3", "[Info] literal"}},
        {LOG_DBG_AVG,
         {"[Critical] 0", "[Error] 1", "[Warning] 2", "[Info] 3", "[Dbg Min] 4", "[Dbg Avg] 5",
          "[Info] literal"}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove("AppLog.txt");
        log->SetLevel(c.threshold);
        for (int level = LOG_CRITICAL; level <= LOG_DBG_MAX; ++level)
            log->Log(level, "%d", level);
        log->LogInfo("literal");
        EXPECT_EQ(LoggedTexts(), c.expected) << "threshold " << c.threshold;
    }
    log->SetLevel(LOG_DBG_MAX);
}

TEST_F(AppLogTest, AfterStartUpEveryMessageAppends)
{
    CAppLog* log = StartedLog();
    WriteBytes("AppLog.txt", "1 [Info] kept\r\n");
    log->Log(LOG_ERROR, "appended");
    log->LogInfo("appended too");
    EXPECT_THAT(LoggedTexts(),
                ElementsAre("[Info] kept", "[Error] appended", "[Info] appended too"));
}

TEST_F(AppLogTest, FormatIsExpandedButLogInfoTextIsLiteral)
{
    CAppLog* log = StartedLog();
    log->Log(LOG_ERROR, "File  %s Cannot be opened", "/some/where.txt");
    log->LogInfo("100% %s %d done");
    EXPECT_THAT(LoggedTexts(), ElementsAre("[Error] File  /some/where.txt Cannot be opened",
                                           "[Info] 100% %s %d done"));
}

TEST_F(AppLogTest, LineEndInsideAMessageContinuesWithoutPrefix)
{
    CAppLog* log = StartedLog();
    log->Log(LOG_INFO, "Writing line  [ %s]", "a=1\nb=2\n");
    const std::vector<std::string> lines = LogLines(ReadBytes("AppLog.txt"));
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(WithoutTicks(lines[0]), "[Info] Writing line  [ a=1");
    EXPECT_EQ(lines[1], "b=2");
    EXPECT_EQ(lines[2], "]");
}

TEST_F(AppLogTest, UnwritableDirectoryLosesMessagesQuietly)
{
    CAppLog* log = StartedLog();
    // Not even root may create a file in /proc, unlike in a folder without write permission.
    ASSERT_EQ(chdir("/proc"), 0);
    ::testing::internal::CaptureStdout();
    log->Log(LOG_ERROR, "lost %s", "message");
    log->LogInfo("lost too");
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(std::filesystem::exists("/proc/AppLog.txt"));
    EXPECT_EQ(printed, "File Cannot be openedFile Cannot be opened");

    // The next message, in a writable directory again, is written.
    std::filesystem::current_path(Dir());
    log->LogInfo("back");
    EXPECT_THAT(LoggedTexts(), ElementsAre("[Info] back"));
}

// A FIFO at the log's place would stop the program at its first message; a link planted
// there would have its target emptied at start and written to. Both lose the messages.
TEST_F(AppLogTest, LogThatIsNoRegularFileLosesMessagesQuietly)
{
    CAppLog* log = StartedLog();
    WriteBytes("victim.txt", "precious");
    const vantrel_test::Deadline deadline;
    for (const bool fifo : {true, false}) {
        std::filesystem::remove("AppLog.txt");
        if (fifo)
            ASSERT_EQ(mkfifo("AppLog.txt", 0600), 0);
        else
            std::filesystem::create_symlink("victim.txt", "AppLog.txt");
        ::testing::internal::CaptureStdout();
        log->SetTruncate(true);
        log->Log(LOG_ERROR, "lost");
        log->SetTruncate(false);
        log->LogInfo("lost too");
        EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                  "File Cannot be openedFile Cannot be opened");
    }
    EXPECT_EQ(ReadBytes("victim.txt"), "precious");
}

// Another name of the log's file (a hard link, as a user's "ln AppLog.txt saved.txt" makes)
// keeps its bytes: the log puts a file of its own in its place, emptied at start-up, with the
// earlier lines when it appends.
TEST_F(AppLogTest, HardLinkedLogLeavesTheOtherNameAlone)
{
    CAppLog* log = StartedLog();
    const std::string earlier = "1 [Info] earlier\r\n";
    struct Case {
        bool truncate;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {true, {"[Error] new"}},
        {false, {"[Info] earlier", "[Error] new"}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove("AppLog.txt");
        std::filesystem::remove("saved.txt");
        WriteBytes("AppLog.txt", earlier);
        ASSERT_EQ(link("AppLog.txt", "saved.txt"), 0);
        log->SetTruncate(c.truncate);
        log->Log(LOG_ERROR, "new");
        log->SetTruncate(false);
        EXPECT_EQ(ReadBytes("saved.txt"), earlier) << c.truncate;
        EXPECT_EQ(LoggedTexts(), c.expected) << c.truncate;
        log->LogInfo("next");
        EXPECT_EQ(ReadBytes("saved.txt"), earlier) << c.truncate;
    }
}

} // namespace

// Permission cases mean nothing to root, who may read and write any file, and CI runs as
// root. Such a test starts with VANTREL_RUN_UNPRIVILEGED(): run as root, it runs this same
// test in a copy of the test program as the user and group 65534 (setpriv), in a working
// folder of that user's own, and reports the copy's result; otherwise the test goes on.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace vantrel_test {

constexpr const char* kUnprivilegedChild = "VANTREL_UNPRIVILEGED_CHILD";
constexpr int kUnprivilegedId = 65534;

inline bool MustRunUnprivileged()
{
    return geteuid() == 0 && std::getenv(kUnprivilegedChild) == nullptr;
}

inline std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs the current test as 65534 and expects it to pass there.
inline void RunCurrentTestUnprivileged()
{
    namespace fs = std::filesystem;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();

    // The checkout may lie where 65534 cannot enter (under /root): the program is copied
    // (the project's libraries are linked in statically) into a folder everybody may read.
    std::string pattern = (fs::temp_directory_path() / "vantrel-unprivileged-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    const fs::path program = folder / "test-program";
    const fs::path work = folder / "work";
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    fs::copy_file("/proc/self/exe", program);
    fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    fs::create_directory(work);
    ASSERT_EQ(chown(work.c_str(), kUnprivilegedId, kUnprivilegedId), 0);

    const std::string id = std::to_string(kUnprivilegedId);
    const std::string command =
        "cd " + ShellQuoted(work.string()) + " && HOME=" + ShellQuoted(work.string()) +
        " TMPDIR=" + ShellQuoted(work.string()) + " " + kUnprivilegedChild +
        "=1 setpriv --reuid=" + id + " --regid=" + id + " --clear-groups -- " +
        ShellQuoted(program.string()) + " --gtest_filter=" + ShellQuoted(name) + " 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, got);
        const int status = pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    } else {
        ADD_FAILURE() << "cannot run " << command;
    }
    // A filter that matched nothing would pass without testing anything.
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

} // namespace vantrel_test

// At the start of a test body (after the fixture's SetUp).
#define VANTREL_RUN_UNPRIVILEGED()                                                                 \
    do {                                                                                           \
        if (::vantrel_test::MustRunUnprivileged()) {                                               \
            ::vantrel_test::RunCurrentTestUnprivileged();                                          \
            return;                                                                                \
        }                                                                                          \
    } while (false)

// The fault seam's seccomp filter, wherever the C library's code lies: the program run on
// made-up call data in this process, and installed for real in a child process.
#include "support/SyscallFaults.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <ostream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using vantrel_test::syscall_faults_detail::CodeRange;
using vantrel_test::syscall_faults_detail::Filter;

constexpr std::uintptr_t kPart = std::uintptr_t{1} << 32U; // the size of one 4 GiB part
constexpr std::uint32_t kRanOff = 0xFFFF'FFFFU;            // no action has this value

// Runs a program of the few classic BPF instructions the filter uses, as the kernel would,
// on one call's data; a jump out of the program or an instruction of another kind fails.
std::uint32_t RunFilter(const std::vector<sock_filter>& program, const seccomp_data& data)
{
    std::uint32_t a = 0;
    for (std::size_t pc = 0; pc < program.size(); ++pc) {
        const sock_filter& step = program[pc];
        const auto branch = [&](bool taken) { pc += taken ? step.jt : step.jf; };
        switch (step.code) {
        case BPF_LD | BPF_W | BPF_ABS:
            if (step.k > sizeof data - sizeof a) {
                ADD_FAILURE() << "load past the call data at " << pc;
                return kRanOff;
            }
            std::memcpy(&a, reinterpret_cast<const char*>(&data) + step.k, sizeof a);
            break;
        case BPF_JMP | BPF_JEQ | BPF_K:
            branch(a == step.k);
            break;
        case BPF_JMP | BPF_JGE | BPF_K:
            branch(a >= step.k);
            break;
        case BPF_JMP | BPF_JGT | BPF_K:
            branch(a > step.k);
            break;
        case BPF_RET | BPF_K:
            return step.k;
        default:
            ADD_FAILURE() << "instruction " << step.code << " at " << pc;
            return kRanOff;
        }
    }
    ADD_FAILURE() << "the program ran off its end";
    return kRanOff;
}

seccomp_data Call(long number, std::uintptr_t address,
                  std::uint32_t arch = vantrel_test::syscall_faults_detail::kArch)
{
    seccomp_data data{};
    data.nr = static_cast<int>(number);
    data.arch = arch;
    data.instruction_pointer = address;
    return data;
}

bool Watched(const CodeRange& range, std::uintptr_t address)
{
    return RunFilter(Filter(range), Call(SYS_write, address)) == SECCOMP_RET_USER_NOTIF;
}

struct RangeCase {
    const char* name;
    CodeRange range;
    std::vector<std::uintptr_t> inside; // besides the first and the last byte
};

// A range in one part, one across a boundary, one that ends exactly on one, one that begins
// on one, and one over three parts.
const RangeCase kRanges[] = {
    {"OnePart", {0x7f12'3450'0000, 0x7f12'3470'0000}, {}},
    {"Straddles", {0x7f00'ffe0'0000, 0x7f01'0010'0000}, {0x7f00'ffff'ffff, 0x7f01'0000'0000}},
    {"EndsOnABoundary", {0x7f00'fff0'0000, 0x7f01'0000'0000}, {}},
    {"BeginsOnABoundary", {0x7f01'0000'0000, 0x7f01'0020'0000}, {}},
    {"ThreeParts", {0x7eff'ffff'f000, 0x7f01'0000'1000}, {0x7f00'0000'0000, 0x7f00'ffff'ffff}},
};

void PrintTo(const RangeCase& range, std::ostream* out)
{
    *out << range.name;
}

class FilterRangeTest : public ::testing::TestWithParam<RangeCase> {};

// Every address of the range is watched, the ones just outside it are not, nor those whose
// low word lies in the range but whose high word does not (a range's first address one part
// lower or higher).
TEST_P(FilterRangeTest, WatchesTheRangeAndNothingBeside)
{
    const CodeRange& range = GetParam().range;
    std::vector<std::uintptr_t> inside = GetParam().inside;
    inside.push_back(range.begin);
    inside.push_back(range.end - 1);
    for (const std::uintptr_t address : inside)
        EXPECT_TRUE(Watched(range, address)) << std::hex << address;
    std::vector<std::uintptr_t> outside = {range.begin - 1, range.end, range.begin - kPart};
    if (range.begin + kPart >= range.end)
        outside.push_back(range.begin + kPart);
    for (const std::uintptr_t address : outside)
        EXPECT_FALSE(Watched(range, address)) << std::hex << address;
}

INSTANTIATE_TEST_SUITE_P(Ranges, FilterRangeTest, ::testing::ValuesIn(kRanges),
                         [](const ::testing::TestParamInfo<RangeCase>& param) {
                             return std::string(param.param.name);
                         });

// Inside the range, exactly the calls the watcher knows are watched, and only for this
// machine's calling convention.
TEST(FilterCallsTest, WatchesTheCallsTheWatcherKnowsOnThisArchitectureOnly)
{
    const CodeRange range{0x7f00'ffe0'0000, 0x7f01'0010'0000};
    const std::vector<sock_filter> program = Filter(range);
    for (const std::uintptr_t address : {range.begin, range.end - 1}) {
        for (long number = 0; number < 512; ++number) {
            vantrel_test::FileCall kind{};
            const bool known = vantrel_test::syscall_faults_detail::CallOf(number, kind);
            EXPECT_EQ(RunFilter(program, Call(number, address)) == SECCOMP_RET_USER_NOTIF, known)
                << "call " << number << " at " << std::hex << address;
        }
        EXPECT_EQ(RunFilter(program, Call(SYS_write, address, AUDIT_ARCH_I386)), SECCOMP_RET_ALLOW);
    }
}

// The kernel's own verdict: a child installs the filter for a range around or beside its
// C library's code; with no watcher a watched call fails with ENOSYS, any other runs.
class FilterInKernelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dl_iterate_phdr(&vantrel_test::syscall_faults_detail::FindLibcCode, &m_libc);
        ASSERT_NE(m_libc.begin, 0U) << "the C library's code was not found";
    }

    // Whether a write(2) of the C library's, made under the filter, was watched; none when
    // the kernel refused the filter.
    static std::optional<bool> WatchedInChild(const CodeRange& range)
    {
        std::vector<sock_filter> program = Filter(range);
        const pid_t pid = fork();
        if (pid == 0) {
            const int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
            const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
            if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
                syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) != 0)
                _exit(kNoFilter);
            const bool failed = write(fd, "x", 1) < 0;
            _exit(failed && errno == ENOSYS ? kWatched : kRan);
        }
        int status = 0;
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == kNoFilter)
            return std::nullopt;
        return WEXITSTATUS(status) == kWatched;
    }

    static constexpr int kRan = 0;
    static constexpr int kWatched = 1;
    static constexpr int kNoFilter = 2;
    CodeRange m_libc;
};

// Ranges over a 4 GiB boundary with the code in their first part, in their second part,
// and in neither (where the first part's low words take in the code's).
TEST_F(FilterInKernelTest, WatchesTheCodeInEitherPartOfARangeOverABoundary)
{
    const std::uintptr_t boundaryBelow = m_libc.begin & ~(kPart - 1);
    const std::uintptr_t boundaryAbove = ((m_libc.end - 1) | (kPart - 1)) + 1;
    const std::optional<bool> secondPart = WatchedInChild({boundaryBelow - 0x1000, m_libc.end});
    if (!secondPart && std::getenv("VANTREL_ALLOW_NO_SYSCALL_FAULTS") != nullptr)
        GTEST_SKIP() << "the kernel refused the filter";
    ASSERT_TRUE(secondPart.has_value()) << "the kernel refused the filter";
    EXPECT_TRUE(*secondPart);
    EXPECT_EQ(WatchedInChild({m_libc.begin, boundaryAbove + 0x1000}), std::optional(true));
    EXPECT_EQ(WatchedInChild({m_libc.begin - kPart, m_libc.begin}), std::optional(false));
}

} // namespace

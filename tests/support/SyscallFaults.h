// Faults injected into the system calls that the C library makes on a test's files, as a
// failing disk gives them: "the N-th write(2) on this file fails with EIO". Buffered streams
// write from inside the C library, out of reach of a link-time wrap; a seccomp filter sees
// every call. The calls go to a watcher thread of the test program (seccomp user
// notification), which lets them run or answers one of them with the error.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <link.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <mutex>
#include <string>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vantrel_test {

enum class FileCall {
    Open,   // open(2), openat(2)
    Read,   // read(2)
    Write,  // write(2)
    Fsync,  // fsync(2), fdatasync(2)
    Close,  // close(2)
    Rename, // rename(2), renameat(2), renameat2(2): the file being renamed
};

inline const char* FileCallName(FileCall call)
{
    static const char* const kNames[] = {"open", "read", "write", "fsync", "close", "rename"};
    return kNames[static_cast<int>(call)];
}

namespace syscall_faults_detail {

// The C library's code: only calls made from it are watched. The sanitizers' run-time makes
// its own system calls (the leak checker while it holds every other thread still) and
// those must never wait for the watcher.
struct CodeRange {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
};

inline int FindLibcCode(dl_phdr_info* info, std::size_t, void* data)
{
    if (info->dlpi_name == nullptr || std::strstr(info->dlpi_name, "/libc.so") == nullptr)
        return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type == PT_LOAD && (header.p_flags & PF_X) != 0) {
            auto* range = static_cast<CodeRange*>(data);
            range->begin = info->dlpi_addr + header.p_vaddr;
            range->end = range->begin + header.p_memsz;
            return 1;
        }
    }
    return 0;
}

#if defined(__x86_64__)
constexpr std::uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kArch = AUDIT_ARCH_AARCH64;
#endif

inline bool CallOf(long number, FileCall& call)
{
    switch (number) {
#ifdef SYS_open
    case SYS_open:
#endif
    case SYS_openat:
        call = FileCall::Open;
        return true;
    case SYS_read:
        call = FileCall::Read;
        return true;
    case SYS_write:
        call = FileCall::Write;
        return true;
    case SYS_fsync:
    case SYS_fdatasync:
        call = FileCall::Fsync;
        return true;
    case SYS_close:
        call = FileCall::Close;
        return true;
#ifdef SYS_rename
    case SYS_rename:
#endif
    case SYS_renameat:
    case SYS_renameat2:
        call = FileCall::Rename;
        return true;
    default:
        return false;
    }
}

// One 4 GiB part of a code range: the addresses whose high 32 bits are `high` and whose low
// 32 bits lie in [first, last]. A seccomp filter compares 32-bit words only.
struct CodePiece {
    std::uint32_t high = 0;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
};

// The pieces of [begin, end), one for each high word the range covers, in address order.
inline std::vector<CodePiece> PiecesOf(const CodeRange& range)
{
    std::vector<CodePiece> pieces;
    for (std::uintptr_t start = range.begin; start < range.end;) {
        const std::uintptr_t last = std::min<std::uintptr_t>(start | 0xFFFFFFFFU, range.end - 1);
        pieces.push_back({static_cast<std::uint32_t>(start >> 32U),
                          static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(last)});
        start = last + 1;
    }
    return pieces;
}

// The filter: a watched call made from the C library's code goes to the watcher, every other
// call runs.
inline std::vector<sock_filter> Filter(const CodeRange& libc)
{
    const std::vector<long> numbers = {
#ifdef SYS_open
        SYS_open,
#endif
#ifdef SYS_rename
        SYS_rename,
#endif
        SYS_openat,    SYS_read,  SYS_write,    SYS_fsync,
        SYS_fdatasync, SYS_close, SYS_renameat, SYS_renameat2};
    const auto word = [](std::size_t offset) {
        return sock_filter BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<std::uint32_t>(offset));
    };
    const auto jump = [](std::uint16_t test, std::uint32_t value, std::uint8_t ifTrue,
                         std::uint8_t ifFalse) {
        return sock_filter BPF_JUMP(static_cast<std::uint16_t>(BPF_JMP | test | BPF_K), value,
                                    ifTrue, ifFalse);
    };
    const auto ret = [](std::uint32_t action) {
        return sock_filter BPF_STMT(BPF_RET | BPF_K, action);
    };
    const std::size_t ip = offsetof(seccomp_data, instruction_pointer);

    std::vector<sock_filter> program;
    program.push_back(word(offsetof(seccomp_data, arch)));
    program.push_back(jump(BPF_JEQ, kArch, 1, 0));
    program.push_back(ret(SECCOMP_RET_ALLOW));
    program.push_back(word(offsetof(seccomp_data, nr)));
    // Each number jumps to the address test that follows the list; none of them: allow.
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const auto toTest = static_cast<std::uint8_t>(numbers.size() - i);
        program.push_back(jump(BPF_JEQ, static_cast<std::uint32_t>(numbers[i]), toTest, 0));
    }
    program.push_back(ret(SECCOMP_RET_ALLOW));
    // One block for each piece. The address's high word (on a little-endian machine the
    // second) that is the piece's lets the block decide on the low word; any other skips the
    // block's six other instructions to the next piece's.
    for (const CodePiece& piece : PiecesOf(libc)) {
        program.push_back(word(ip + 4));
        program.push_back(jump(BPF_JEQ, piece.high, 0, 6));
        program.push_back(word(ip));
        program.push_back(jump(BPF_JGE, piece.first, 1, 0));
        program.push_back(ret(SECCOMP_RET_ALLOW));
        program.push_back(jump(BPF_JGT, piece.last, 0, 1));
        program.push_back(ret(SECCOMP_RET_ALLOW));
        program.push_back(ret(SECCOMP_RET_USER_NOTIF));
    }
    program.push_back(ret(SECCOMP_RET_ALLOW));
    return program;
}

// What one fault asks for, and what the watcher saw of it.
struct Plan {
    bool active = false;
    FileCall call = FileCall::Write;
    std::string folder;    // absolute, without a final "/"
    std::string nameStart; // the file's name (its last part) begins with it
    int failAt = 0;        // the call that fails, counted from 1; 0: none
    int error = 0;
    int seen = 0;
    bool injected = false;
};

// The one watcher of the process. A filter cannot be removed again, so once started it answers
// for the rest of the program's life; with no fault asked for, every call runs.
class Watcher {
public:
    static Watcher* Get()
    {
        Watcher* const watcher = &Instance();
        return watcher->m_bStarted ? watcher : nullptr;
    }

    // Why no filter could be installed; empty once one is.
    static std::string StartFailure()
    {
        Get();
        return Instance().m_strStartFailure;
    }

    void Arm(const Plan& plan)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_plan = plan;
        m_plan.active = true;
    }

    Plan Disarm()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        Plan seen = m_plan;
        m_plan = Plan{};
        return seen;
    }

    Plan Current()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_plan;
    }

private:
    static Watcher& Instance()
    {
        static Watcher* const watcher = new Watcher(); // never destroyed: it must outlive exit
        return *watcher;
    }

    Watcher()
    {
        CodeRange libc;
        dl_iterate_phdr(&FindLibcCode, &libc);
        if (libc.begin == 0) {
            m_strStartFailure = "the C library's code was not found";
            m_nListener.store(kNoListener);
            return;
        }
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
            m_strStartFailure = std::string("PR_SET_NO_NEW_PRIVS: ") + std::strerror(errno);
            m_nListener.store(kNoListener);
            return;
        }
        // Started before the filter, so its own calls are never filtered.
        std::thread(&Watcher::Answer, this).detach();
        std::vector<sock_filter> program = Filter(libc);
        const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
        const long listener = syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER,
                                      SECCOMP_FILTER_FLAG_NEW_LISTENER, &filter);
        m_bStarted = listener >= 0;
        if (!m_bStarted)
            m_strStartFailure = std::string("seccomp: ") + std::strerror(errno);
        m_nListener.store(listener >= 0 ? static_cast<int>(listener) : kNoListener);
    }

    // The name a call works on: the path it was given (relative to the working folder), or
    // the file its descriptor stands for.
    static std::string PathOf(const seccomp_notif& call, FileCall kind)
    {
        const auto pathArgument = [&](int index) {
            const auto* text = reinterpret_cast<const char*>(call.data.args[index]);
            std::string path = text != nullptr ? text : "";
            if (!path.empty() && path.front() != '/') {
                std::array<char, PATH_MAX> folder{};
                if (getcwd(folder.data(), folder.size()) != nullptr)
                    path = std::string(folder.data()) + "/" + path;
            }
            return std::filesystem::path(path).lexically_normal().string();
        };
        const bool atCall = call.data.nr == SYS_openat || call.data.nr == SYS_renameat ||
                            call.data.nr == SYS_renameat2;
        if (kind == FileCall::Open || kind == FileCall::Rename)
            return pathArgument(atCall ? 1 : 0);
        const std::string link = "/proc/" + std::to_string(call.pid) + "/fd/" +
                                 std::to_string(static_cast<int>(call.data.args[0]));
        std::array<char, PATH_MAX> target{};
        const ssize_t length = readlink(link.c_str(), target.data(), target.size() - 1);
        return length > 0 ? std::string(target.data(), static_cast<std::size_t>(length)) : "";
    }

    // The error the call fails with; 0: it runs. Calls of other processes (children that
    // inherited the filter) always run: their descriptors and memory are not ours.
    int ErrorFor(const seccomp_notif& call)
    {
        FileCall kind{};
        if (!CallOf(static_cast<long>(call.data.nr), kind))
            return 0;
        const std::string task = "/proc/self/task/" + std::to_string(call.pid);
        if (access(task.c_str(), F_OK) != 0)
            return 0;
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_plan.active || kind != m_plan.call)
            return 0;
        const std::string path = PathOf(call, kind);
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos || path.compare(0, slash, m_plan.folder) != 0 ||
            slash != m_plan.folder.size() ||
            path.compare(slash + 1, m_plan.nameStart.size(), m_plan.nameStart) != 0)
            return 0;
        ++m_plan.seen;
        if (m_plan.seen != m_plan.failAt)
            return 0;
        m_plan.injected = true;
        return m_plan.error;
    }

    void Answer()
    {
        int listener = kNotYet;
        while ((listener = m_nListener.load()) == kNotYet)
            std::this_thread::yield();
        if (listener == kNoListener)
            return;
        seccomp_notif_sizes sizes{};
        if (syscall(SYS_seccomp, SECCOMP_GET_NOTIF_SIZES, 0, &sizes) != 0)
            return;
        std::vector<unsigned char> callBuffer(
            std::max<std::size_t>(sizes.seccomp_notif, sizeof(seccomp_notif)));
        std::vector<unsigned char> answerBuffer(
            std::max<std::size_t>(sizes.seccomp_notif_resp, sizeof(seccomp_notif_resp)));
        for (;;) {
            std::fill(callBuffer.begin(), callBuffer.end(), 0);
            auto* call = reinterpret_cast<seccomp_notif*>(callBuffer.data());
            if (ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, call) != 0) {
                if (errno == EINTR || errno == ENOENT)
                    continue; // interrupted, or the caller is gone
                Abort("receiving a watched call");
            }
            std::fill(answerBuffer.begin(), answerBuffer.end(), 0);
            auto* answer = reinterpret_cast<seccomp_notif_resp*>(answerBuffer.data());
            answer->id = call->id;
            if (const int error = ErrorFor(*call); error != 0)
                answer->error = -error;
            else
                answer->flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
            // ENOENT: the caller was interrupted and will make the call again. Any other
            // failure (a kernel that cannot let a call go on) would leave the caller waiting
            // for ever: the test program stops at once instead.
            if (ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, answer) != 0 && errno != ENOENT)
                Abort("answering a watched call");
        }
    }

    [[noreturn]] static void Abort(const char* step)
    {
        std::fprintf(stderr, "syscall faults: %s failed: %s\n", step, std::strerror(errno));
        std::abort();
    }

    std::mutex m_mutex;
    Plan m_plan;
    static constexpr int kNotYet = -1;
    static constexpr int kNoListener = -2;
    std::atomic<int> m_nListener{kNotYet};
    bool m_bStarted = false;
    std::string m_strStartFailure;
};

} // namespace syscall_faults_detail

// Fails the test when no seccomp filter can watch its calls: a fault test that injects nothing
// would pass while proving nothing. VANTREL_ALLOW_NO_SYSCALL_FAULTS set makes it a skip, for a
// system known to refuse such filters.
#define VANTREL_REQUIRE_SYSCALL_FAULTS(fault)                                                      \
    do {                                                                                           \
        if (!(fault).Watching()) {                                                                 \
            const std::string failure =                                                            \
                ::vantrel_test::syscall_faults_detail::Watcher::StartFailure();                    \
            if (std::getenv("VANTREL_ALLOW_NO_SYSCALL_FAULTS") != nullptr)                         \
                GTEST_SKIP() << "no seccomp filter: " << failure;                                  \
            FAIL() << "no seccomp filter could watch the calls: " << failure;                      \
        }                                                                                          \
    } while (false)

// While it lives, the `failAt`-th call of the kind on a file in `folder` whose name begins
// with `nameStart` fails with `error` (the call does not happen: a failed close leaves its
// descriptor open). `failAt` 0 fails none and only counts them. The calls watched are those
// of the thread that first made one of these, and of the threads it starts afterwards.
class SyscallFault {
public:
    SyscallFault(FileCall call, std::string folder, std::string nameStart, int failAt = 0,
                 int error = EIO)
        : m_pWatcher(syscall_faults_detail::Watcher::Get())
    {
        if (m_pWatcher == nullptr)
            return;
        syscall_faults_detail::Plan plan;
        plan.call = call;
        plan.folder = std::move(folder);
        while (plan.folder.size() > 1 && plan.folder.back() == '/')
            plan.folder.pop_back();
        plan.nameStart = std::move(nameStart);
        plan.failAt = failAt;
        plan.error = error;
        m_pWatcher->Arm(plan);
    }
    ~SyscallFault()
    {
        if (m_pWatcher != nullptr)
            m_pWatcher->Disarm();
    }
    SyscallFault(const SyscallFault&) = delete;
    SyscallFault& operator=(const SyscallFault&) = delete;

    // False when the system allows no seccomp filter: nothing is watched.
    bool Watching() const { return m_pWatcher != nullptr; }
    // The matching calls seen so far, the failed one included.
    int Seen() const { return m_pWatcher != nullptr ? m_pWatcher->Current().seen : 0; }
    bool Injected() const { return m_pWatcher != nullptr && m_pWatcher->Current().injected; }

private:
    syscall_faults_detail::Watcher* m_pWatcher = nullptr;
};

} // namespace vantrel_test

// Faults that a test provokes in a process of its own, and a watchdog for calls that must not
// block.
#pragma once

#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantrel_test {

// Ends the test program with a message when a call blocks longer than the given seconds: a
// FIFO opened the wrong way waits for its other end for ever. A deadline, not a timing: a
// call that does not block is far below it.
class Deadline {
public:
    explicit Deadline(unsigned seconds = 20)
    {
        std::signal(SIGALRM, &Expired);
        alarm(seconds);
    }
    ~Deadline() { alarm(0); }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

private:
    static void Expired(int)
    {
        static const char kText[] = "\nDeadline passed: a call blocked (a FIFO was opened?)\n";
        (void)!write(STDERR_FILENO, kText, sizeof kText - 1);
        _exit(3);
    }
};

// Runs `body` in a child process whose files may grow to `bytes` only, as on a disk that is
// full: a write beyond it fails (SIGXFSZ is ignored). Returns the child's exit code (body's
// result), or -1 when it did not exit normally.
inline int RunWithFileSizeLimit(rlim_t bytes, const std::function<int()>& body)
{
    const pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, bytes};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(99);
        _exit(body());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// While it lives, files of this process may grow to `bytes` only, as on a full disk: a
// write beyond fails (SIGXFSZ is ignored). For tests that cannot fork, such as those with a
// QApplication; only the soft limit is lowered, so it can be raised again.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        const rlimit limit{bytes, m_previous.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~ScopedFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_signal);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    rlimit m_previous{};
    void (*m_signal)(int) = nullptr;
};

// The bytes of address space this process has mapped now; 0 when the system cannot tell.
inline rlim_t MappedBytes()
{
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return pages > 0 ? static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// While it lives, this process may map only `extraBytes` more than it has mapped now, as on a
// machine whose memory runs out: a larger allocation fails (std::bad_alloc). For tests that
// cannot fork; only the soft limit is lowered, so it can be raised again.
class ScopedAddressSpaceLimit {
public:
    explicit ScopedAddressSpaceLimit(rlim_t extraBytes)
    {
        const rlim_t mapped = MappedBytes();
        if (mapped == 0 || getrlimit(RLIMIT_AS, &m_previous) != 0)
            return;
        const rlimit limit{mapped + extraBytes, m_previous.rlim_max};
        m_bSet = setrlimit(RLIMIT_AS, &limit) == 0;
    }
    ~ScopedAddressSpaceLimit()
    {
        if (m_bSet)
            setrlimit(RLIMIT_AS, &m_previous);
    }
    ScopedAddressSpaceLimit(const ScopedAddressSpaceLimit&) = delete;
    ScopedAddressSpaceLimit& operator=(const ScopedAddressSpaceLimit&) = delete;

    // False when the limit could not be set.
    bool IsSet() const { return m_bSet; }

private:
    rlimit m_previous{};
    bool m_bSet = false;
};

} // namespace vantrel_test

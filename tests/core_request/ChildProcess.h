// Runs a piece of a test in a child process whose standard input is closed, /dev/null or
// a terminal of its own, to show that the library never prompts there for a pass phrase.
#pragma once

#include "support/ProcessSupport.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace request_test {

enum class Input { Closed, DevNull, Terminal };

struct ChildOutcome {
    bool finished = false;
    int exitCode = -1;
    std::string terminal; // what the child wrote to its terminal
};

// Runs `body` in a child process in its own session; exitCode is -1 when it did not exit
// normally (a signal, such as the abort of an uncaught exception). With Input::Terminal a new
// pseudo terminal becomes the child's controlling terminal and standard input, so a pass phrase
// prompt would wait there for a typed answer.
inline ChildOutcome RunInChild(Input input, const std::function<int()>& body)
{
    ChildOutcome outcome;
    int master = -1;
    std::string slaveName;
    if (input == Input::Terminal) {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
            return outcome;
        slaveName = ::ptsname(master);
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        if (input == Input::Terminal) {
            const int slave = ::open(slaveName.c_str(), O_RDWR); // becomes the controlling tty
            ::dup2(slave, 0);
        } else if (input == Input::DevNull) {
            const int null = ::open("/dev/null", O_RDONLY);
            ::dup2(null, 0);
        } else {
            ::close(0);
        }
        // An exception that leaves `body` ends the child as it would end the program (abort),
        // instead of going back into the test runner of the child.
        ::_exit([&body]() noexcept { return body(); }());
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            outcome.finished = true;
            outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (master >= 0) {
            pollfd ready{master, POLLIN, 0};
            char buffer[256];
            if (::poll(&ready, 1, 50) > 0 && (ready.revents & POLLIN) != 0) {
                const ssize_t got = ::read(master, buffer, sizeof buffer);
                if (got > 0)
                    outcome.terminal.append(buffer, static_cast<std::size_t>(got));
            }
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    if (!outcome.finished) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    if (master >= 0)
        ::close(master);
    return outcome;
}

// Limits the address space of the calling process (a child of RunInChild) to what it has
// mapped now and `extraBytes` more; false when the limit cannot be set.
inline bool LimitAddressSpace(rlim_t extraBytes)
{
    const rlim_t mapped = vantrel_test::MappedBytes();
    if (mapped == 0)
        return false;
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = mapped + extraBytes;
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

} // namespace request_test

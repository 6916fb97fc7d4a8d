// What the benchmark drivers share: a program run as a whole process and measured from its
// spawn to its reaped exit, with the child's CPU time (wait4); its peak memory measured by
// /usr/bin/time; small helpers for folders, files and medians.
#pragma once

#include "support/FileBytes.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace bench {

using Clock = std::chrono::steady_clock;

inline double SecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

struct ProcessSpec {
    std::vector<std::string> argv;     // argv[0] is the program's full path
    std::string folder;                // the child's working directory
    std::vector<std::string> setEnv;   // "NAME=value", added or replacing
    std::vector<std::string> unsetEnv; // names removed from the child's environment
    std::string stderrPath;            // empty: /dev/null
    bool captureOutput = false;        // else standard output goes to /dev/null
    double timeoutSeconds = 0;         // 0: no limit; needs captureOutput
};

struct ProcessResult {
    bool started = false;
    bool timedOut = false;
    int exitCode = -1; // -1 when it did not exit by itself
    double seconds = 0;
    double cpuSeconds = 0; // user and system time of the child
    std::string output;
};

inline std::string EnvName(const std::string& assignment)
{
    return assignment.substr(0, assignment.find('='));
}

inline std::vector<std::string> ChildEnvironment(const ProcessSpec& command)
{
    std::vector<std::string> names = command.unsetEnv;
    for (const std::string& assignment : command.setEnv)
        names.push_back(EnvName(assignment));
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::find(names.begin(), names.end(), EnvName(*entry)) == names.end())
            result.emplace_back(*entry);
    }
    result.insert(result.end(), command.setEnv.begin(), command.setEnv.end());
    return result;
}

inline std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Reads the child's output until it closes it or the deadline passes; false on the deadline.
inline bool ReadUntilClosed(int fd, std::string& output, Clock::time_point deadline, bool limited)
{
    char buffer[4096];
    for (;;) {
        int waitMs = -1;
        if (limited) {
            const double left = SecondsBetween(Clock::now(), deadline);
            if (left <= 0)
                return false;
            waitMs = static_cast<int>(left * 1000) + 1;
        }
        pollfd entry{fd, POLLIN, 0};
        const int ready = poll(&entry, 1, waitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            continue; // the deadline is checked above
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return true;
        output.append(buffer, static_cast<std::size_t>(got));
    }
}

// Runs the program and waits for it. The clock runs from just before the spawn to the
// moment the exited child is reaped, so it holds the whole life of the process.
inline ProcessResult RunProcess(const ProcessSpec& command)
{
    ProcessResult result;
    std::vector<std::string> args = command.argv;
    std::vector<std::string> env = ChildEnvironment(command);
    std::vector<char*> argPointers = Pointers(args);
    std::vector<char*> envPointers = Pointers(env);

    int pipeFds[2] = {-1, -1};
    if (command.captureOutput && pipe2(pipeFds, O_CLOEXEC) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (command.captureOutput)
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const std::string errorPath = command.stderrPath.empty() ? "/dev/null" : command.stderrPath;
    posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    if (!command.folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, command.folder.c_str());

    const Clock::time_point start = Clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argPointers[0], &actions, nullptr, argPointers.data(),
                                    envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    if (command.captureOutput)
        close(pipeFds[1]);
    if (spawned != 0) {
        if (command.captureOutput)
            close(pipeFds[0]);
        return result;
    }
    result.started = true;
    if (command.captureOutput) {
        const auto limit = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(command.timeoutSeconds));
        const bool limited = command.timeoutSeconds > 0;
        if (!ReadUntilClosed(pipeFds[0], result.output, start + limit, limited)) {
            kill(pid, SIGKILL); // our own child, by its id
            result.timedOut = true;
        }
        close(pipeFds[0]);
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.seconds = SecondsBetween(start, Clock::now());
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const auto toSeconds = [](const timeval& value) {
        return static_cast<double>(value.tv_sec) + static_cast<double>(value.tv_usec) / 1e6;
    };
    result.cpuSeconds = toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
    // usage.ru_maxrss is no measure here: exec records the spawning process's own peak as
    // the child's starting value. PeakKb runs the program under a small process instead.
    return result;
}

// The full path of a program found on PATH, so that no run pays for the search.
inline std::string FindProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return {};
}

// The peak resident memory of one more run of the program, in kB, as /usr/bin/time reports
// it (its own small peak is the floor); -1 without /usr/bin/time or when the run failed.
inline long PeakKb(ProcessSpec command)
{
    if (access("/usr/bin/time", X_OK) != 0)
        return -1;
    char pattern[] = "/tmp/vantrel-peak-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0)
        return -1;
    close(fd);
    command.argv.insert(command.argv.begin(), {"/usr/bin/time", "-f", "%M", "-o", pattern});
    const ProcessResult result = RunProcess(command);
    std::ifstream file(pattern);
    long peak = -1;
    if (!(result.exitCode == 0 && file >> peak))
        peak = -1;
    std::remove(pattern);
    return peak;
}

// The folder of the running executable: the other benchmark programs are built beside it.
inline std::filesystem::path OwnFolder()
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
}

// A new folder below the temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix)
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        m_path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// A new, empty folder `name` inside `parent`.
inline std::filesystem::path FreshFolder(const std::filesystem::path& parent,
                                         const std::string& name)
{
    const std::filesystem::path folder = parent / name;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder);
    return folder;
}

using vantrel_test::ReadBytes;
using vantrel_test::WriteBytes;

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace bench

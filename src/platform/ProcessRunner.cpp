/*
 * Runs an external program directly with posix_spawn, without a shell. Standard input comes from
 * /dev/null, and standard output and error share one pipe. runProcess resolves the program and
 * spawns it as the leader of a new process group. collect then polls the pipe and reaps the child,
 * and it hands over to stop when the cancel flag or the time limit fires. stop sends SIGTERM to
 * the whole group and SIGKILL after stopGraceMs; exitCode is set only for a normal exit.
 */
#include "platform/ProcessRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <sstream>

#include "platform/FileSearch.h"

extern char** environ;

namespace dl {
namespace {

using Clock = std::chrono::steady_clock;
// The longest single wait in the reading loops, and the sleep used once the pipe has closed, so a
// cancel or timeout is noticed within about this long.
constexpr int kPollMs = 50;

bool isExecutable(const std::string& path) {
    return isRegularFile(path) && ::access(path.c_str(), X_OK) == 0;
}

// texts is taken by non-const reference because data() must give char*. The pointers stay valid
// only while texts lives unchanged, and the trailing nullptr ends the array as argv and envp
// require.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

bool overrides(const std::vector<std::string>& extra, const std::string& entry) {
    // The name keeps its '=' so "PATH=" does not match "PATHX=". An entry without '=' gives an
    // empty name, which matches any extra entry.
    std::string name = entry.substr(0, entry.find('=') + 1);
    for (const std::string& added : extra)
        if (added.compare(0, name.size(), name) == 0) return true;
    return false;
}

std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    // Extra entries come first, and inherited entries whose name they set are dropped, so an
    // overridden name appears once.
    std::vector<std::string> entries(extra);
    for (char** entry = environ; entry && *entry; ++entry)
        if (!overrides(extra, *entry)) entries.push_back(*entry);
    return entries;
}

enum class ReadOutcome { Data, Nothing, Closed };

// Waits up to waitMs, then does one read of at most 4096 bytes. A poll timeout or an interruption
// gives Nothing; end of file or any other failure gives Closed.
ReadOutcome readAvailable(int fd, int waitMs, std::string& output) {
    pollfd watch{fd, POLLIN, 0};
    int ready = ::poll(&watch, 1, waitMs);
    if (ready == 0 || (ready < 0 && errno == EINTR)) return ReadOutcome::Nothing;
    char buffer[4096];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
        output.append(buffer, size_t(n));
        return ReadOutcome::Data;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return ReadOutcome::Nothing;
    return ReadOutcome::Closed;
}

// Both flags can be set in one call; the limit counts from start, the moment collect began.
bool mustStop(const ProcessOptions& options, Clock::time_point start, ProcessResult& result) {
    if (options.cancel && options.cancel->load() != 0) result.cancelled = true;
    if (options.timeoutMs >= 0 &&
        Clock::now() - start > std::chrono::milliseconds(options.timeoutMs))
        result.timedOut = true;
    return result.cancelled || result.timedOut;
}

// Asks the program's process group to end (SIGTERM), keeps reading its output while it
// finishes what it was writing, and kills the group only when it outlives the grace time.
int stop(pid_t child, int outputFd, const ProcessOptions& options, ProcessResult& result) {
    ::kill(-child, SIGTERM);
    Clock::time_point asked = Clock::now();
    bool open = true;
    int status = 0;
    // While the pipe is open, the 50 ms poll paces this loop; after it closes, usleep does.
    while (Clock::now() - asked < std::chrono::milliseconds(options.stopGraceMs)) {
        if (::waitpid(child, &status, WNOHANG) == child) {
            while (open && readAvailable(outputFd, 0, result.output) == ReadOutcome::Data) {
            }
            return status;
        }
        if (open && readAvailable(outputFd, kPollMs, result.output) == ReadOutcome::Closed)
            open = false;
        if (!open) ::usleep(kPollMs * 1000);
    }
    ::kill(-child, SIGKILL);
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Reads the child's output until it exits or must be stopped; returns its wait status.
int collect(pid_t child, int outputFd, const ProcessOptions& options, ProcessResult& result) {
    Clock::time_point start = Clock::now();
    bool open = true;
    int status = 0;
    for (;;) {
        // Reading comes before reaping, so output written right before exit is caught here or by
        // the drain below.
        if (open && readAvailable(outputFd, kPollMs, result.output) == ReadOutcome::Closed)
            open = false;
        if (::waitpid(child, &status, WNOHANG) == child) {
            // Take what is still in the pipe; a grandchild holding it open is not waited for.
            while (open && readAvailable(outputFd, 0, result.output) == ReadOutcome::Data) {
            }
            return status;
        }
        if (mustStop(options, start, result)) return stop(child, outputFd, options, result);
        if (!open) ::usleep(kPollMs * 1000);
    }
}

// arguments is a copy so its buffers can be handed out as char*. The pipe ends were made
// close-on-exec, so the child keeps only the duplicates on descriptors 1 and 2.
bool spawn(const std::string& program, std::vector<std::string> arguments,
           const std::vector<std::string>& environment, int outputFd, pid_t& child) {
    std::vector<std::string> envTexts = environmentWith(environment);
    std::vector<char*> argv = pointersTo(arguments);
    std::vector<char*> envp = pointersTo(envTexts);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    posix_spawn_file_actions_adddup2(&actions, outputFd, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);  // killed as a group
    // Group id 0 makes the child lead a new group whose id is its pid, which kill(-child) in stop
    // addresses.
    posix_spawnattr_setpgroup(&attributes, 0);
    int failed =
        posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0;
}

}  // namespace

std::optional<std::string> findProgram(const std::string& name) {
    if (name.find('/') != std::string::npos)
        return isExecutable(name) ? std::optional<std::string>(name) : std::nullopt;
    const char* path = std::getenv("PATH");
    // For example, PATH "/home/u/bin::/usr/bin" is searched as /home/u/bin, /usr/bin, /usr/sbin,
    // /sbin. The empty part is skipped below rather than meaning the current folder.
    std::string folders = std::string(path && *path ? path : "/usr/bin:/bin") + ":/usr/sbin:/sbin";
    std::istringstream stream(folders);
    for (std::string folder; std::getline(stream, folder, ':');) {
        if (folder.empty()) continue;
        std::string candidate = joinPath(folder, name);
        if (isExecutable(candidate)) return candidate;
    }
    return std::nullopt;
}

ProcessResult runProcess(const std::vector<std::string>& arguments,
                         const std::atomic<int>* cancel) {
    ProcessOptions options;
    options.cancel = cancel;
    return runProcess(arguments, options);
}

ProcessResult runProcess(const std::vector<std::string>& arguments, const ProcessOptions& options) {
    ProcessResult result;
    if (arguments.empty()) return result;
    std::optional<std::string> program = findProgram(arguments[0]);
    if (!program) return result;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return result;
    pid_t child = -1;
    bool spawned = spawn(*program, arguments, options.environment, pipeFds[1], child);
    ::close(pipeFds[1]);
    if (!spawned) {
        ::close(pipeFds[0]);
        return result;
    }
    result.started = true;
    int status = collect(child, pipeFds[0], options, result);
    ::close(pipeFds[0]);
    // exitCode stays -1 for a stopped program and for one ended by a signal.
    if (!result.cancelled && !result.timedOut && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

}  // namespace dl

/*
 * Starts helper programs for the tests. Background forks, execs a command in its own process group
 * and stops it with SIGTERM when destroyed. When the process is root, rerunAsNormalUser runs the
 * current test again, alone, through setpriv as kNormalUserId and collects the child's output with
 * runCommand.
 */
#include "common/TestProcesses.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

namespace dl::test {

// Only root gets a prefix: setpriv sets the real and effective user and group to kNormalUserId and
// clears the supplementary groups.
std::string asNormalUserPrefix() {
    if (::geteuid() != 0) return {};
    std::string id = std::to_string(kNormalUserId);
    return "setpriv --reuid=" + id + " --regid=" + id + " --clear-groups";
}

std::optional<CommandResult> rerunAsNormalUser() {
    if (::geteuid() != 0) return std::nullopt;
    std::error_code error;
    std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite and test name are joined by a dot, as --gtest_filter expects, so the child runs only
    // this test.
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // The user's own home and temporary folder, which it may write.
    static TempDir home;
    ::chown(home.path().c_str(), kNormalUserId, kNormalUserId);
    return runCommand(asNormalUserPrefix() + " env HOME=" + shellQuote(home.path()) + " TMPDIR=" +
                      shellQuote(home.path()) + " XDG_RUNTIME_DIR=" + shellQuote(home.path()) +
                      " " + shellQuote(self) + " --gtest_filter=" + shellQuote(name));
}

}  // namespace dl::test

namespace dl::test {

Background::Background(const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment) {
    pid_ = ::fork();
    if (pid_ != 0) return;
    ::setpgid(0, 0);
    // putenv keeps the pointer, not a copy; the strings stay valid here because execvp follows
    // directly.
    for (const std::string& entry : environment)
        ::putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

Background::~Background() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
}

}  // namespace dl::test

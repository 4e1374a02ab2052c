#pragma once
// An X server of the benchmark's own (Xvfb) and the starting of programs under it, for the
// benchmarks that measure the window.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace dl::bench {

// Starts a program with extra environment entries; what it writes goes to logPath.
inline pid_t spawn(const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment, const std::string& logPath) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    for (const std::string& entry : environment)
        putenv(const_cast<char*>(entry.c_str()));
    const int null = open("/dev/null", O_RDWR);
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(null, 0);
    dup2(log, 1);
    dup2(log, 2);
    // Older viewers took their program folder from the working folder.
    const std::filesystem::path folder = std::filesystem::path(arguments[0]).parent_path();
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// An X server of our own, on the first display number from 90 on that it can take.
struct XServer {
    pid_t pid = 0;
    std::string display;

    XServer() {
        for (int number = 90; number < 200 && display.empty(); ++number) {
            if (std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock")) continue;
            const std::string name = ":" + std::to_string(number);
            pid = spawn({"Xvfb", name, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"}, {},
                        "/dev/null");
            if (waitForSocket(number))
                display = name;
            else
                stop();
        }
    }
    ~XServer() { stop(); }

  private:
    // True once the server listens; false when it ended or did not start within 5 s.
    bool waitForSocket(int number) const {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        for (int waited = 0; waited < 5000; waited += 50) {
            if (waitpid(pid, nullptr, WNOHANG) != 0) return false;
            if (std::filesystem::exists(socket)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    void stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = 0;
    }
};

}  // namespace dl::bench

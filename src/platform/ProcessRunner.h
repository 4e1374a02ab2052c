#pragma once
// Runs an external program (the FAT tools, mtools, udisksctl) without a shell and waits
// for it, with an optional time limit and a cancel flag that stop it. Standard output and
// error are collected; standard input is empty.

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace dl {

struct ProcessResult {
    bool started = false;    // the program could be run
    bool cancelled = false;  // stopped through the cancel flag
    bool timedOut = false;   // stopped because it outlived the time limit
    int exitCode = -1;       // the program's exit status when it ended by itself
    std::string output;      // what it wrote, standard output and error together

    bool succeeded() const { return started && !cancelled && !timedOut && exitCode == 0; }
};

struct ProcessOptions {
    const std::atomic<int>* cancel = nullptr;  // non-zero stops the program
    int timeoutMs = -1;                        // < 0: no limit
    std::vector<std::string> environment;      // extra "NAME=value" entries
    // A program that must stop is sent SIGTERM and given this long to end by itself (a
    // file-system tool closes what it was writing) before it is killed.
    int stopGraceMs = 3000;
};

// Runs arguments[0] (looked up with findProgram) with the arguments. A program that is
// cancelled or outlives its time limit is stopped with its process group: SIGTERM, then
// SIGKILL after the grace time.
ProcessResult runProcess(const std::vector<std::string>& arguments,
                         const std::atomic<int>* cancel = nullptr);
ProcessResult runProcess(const std::vector<std::string>& arguments, const ProcessOptions& options);

// The path of an executable program: a name containing '/' as it is, otherwise the first
// match in $PATH, then in /usr/sbin and /sbin (where the file-system tools live).
std::optional<std::string> findProgram(const std::string& name);

}  // namespace dl

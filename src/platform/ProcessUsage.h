#pragma once
// What the running process has used so far: processor time of all its threads and its
// peak resident memory, and names for its threads so their shares can be told apart. For
// benchmark modes; never used to change behaviour.

#include <map>
#include <optional>
#include <string>

namespace dl {

// Seconds of processor time (user and system) of this process.
double processCpuSeconds();
// Seconds of processor time of the calling thread.
double threadCpuSeconds();
// The peak resident set size of this process in KiB; none when it cannot be read.
std::optional<long> peakResidentKb();

// Names the calling thread as top -H, perf and cpuSecondsByThreadName() show it (the
// system keeps at most 15 characters).
void nameThisThread(const std::string& name);
// Seconds of processor time of this process's threads, summed by thread name (threads
// that ended are not counted).
std::map<std::string, double> cpuSecondsByThreadName();

}  // namespace dl

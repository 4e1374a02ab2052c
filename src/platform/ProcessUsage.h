#pragma once
// What the running process has used so far: processor time of all its threads and its
// peak resident memory. For benchmark modes; never used to change behaviour.

#include <optional>

namespace dl {

// Seconds of processor time (user and system) of this process.
double processCpuSeconds();
// Seconds of processor time of the calling thread.
double threadCpuSeconds();
// The peak resident set size of this process in KiB; none when it cannot be read.
std::optional<long> peakResidentKb();

}  // namespace dl

#pragma once
// Processor clock rates of the running machine, read for the video panes' repaint throttle.

#include <string>
#include <vector>

namespace dl {

// The "cpu MHz" value of every processor listed in a /proc/cpuinfo text, in order; a
// processor without a readable rate gives 0.
std::vector<int> parseCpuClockRatesMhz(const std::string& cpuinfoText);

// The clock rates of this machine's processors (empty when /proc/cpuinfo cannot be read).
std::vector<int> readCpuClockRatesMhz();

}  // namespace dl

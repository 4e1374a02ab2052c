#pragma once
// Time texts shared by the graph, the panes and the lists.

#include <cstdint>
#include <string>

#include "platform/SystemTime.h"

namespace dl {

// "%.4d.%.2d.%.2d %.2d:%.2d:%.2d" of the local time of play milliseconds.
std::string stampText(int64_t timeMs);
// The same format of a time stamp.
std::string stampText(const SYSTEMTIME& time);
// The stamp of play milliseconds; a zero stamp when the value cannot be converted.
SYSTEMTIME stampOf(int64_t timeMs);

}  // namespace dl

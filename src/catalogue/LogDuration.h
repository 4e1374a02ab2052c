#pragma once
// The duration shown for a log in the catalogue: from its first to its last valid "$TQDRL"
// time, at most an hour.

#include <cstdint>
#include <optional>
#include <string>

#include "app/LanguageTable.h"

namespace dl {

struct LogDurationTexts {
    std::string minute;  // ("GUI", Minute, "Min")
    std::string second;  // ("GUI", Second, "Sec")
};
LogDurationTexts durationUnits(const LanguageTable& texts);

// The one way every list writes a length in seconds: "N Sec" below a minute, else the
// minutes rounded to the nearest one, "N Min" (so a group, its loaded drive and a log agree).
std::string lengthText(int64_t seconds, const LogDurationTexts& units);

// "N Sec" below a minute, else "N Min"; "0 Min" when the file cannot be read or holds no
// valid time.
std::string logDurationText(const std::string& path, const LogDurationTexts& units);

std::string GetLogDuration(const std::string& path, const LanguageTable& texts);

// The first valid "$TQDRL" time of a log and the last one found walking back from its end
// (at most 3610 s after the first), in local seconds; none when the file cannot be read or
// holds no valid time.
struct LogValidTimes {
    int64_t firstSeconds = 0;
    int64_t lastSeconds = 0;
};
std::optional<LogValidTimes> logValidTimes(const std::string& path);

}  // namespace dl

#pragma once
// What a recording, memo or log file name tells: "<number>,<yyyy>.<mm>.<dd>.<hh>.<mm>.<ss>"
// plus the extension. Only the title is read, by position from its first comma; the
// separators between the time fields are not read.

#include <cstdint>
#include <string>

#include "platform/SystemTime.h"

namespace dl {

// The file name without folders and without its last extension.
std::string fileTitleOf(const std::string& path);

// The entry number (the decimal text before the first comma; 0 when there is none).
double GetEntryNumber(const std::string& path);

// "yyyy.mm.dd hh:mm:ss" from the six time fields of the name as they stand.
std::string GetEntryTimeText(const std::string& path);

// The time fields of the name (day of week and milliseconds 0). 1970-01-01 reads as
// 1970-01-02 so that no zone east of UTC falls before the epoch.
SYSTEMTIME entryTimeFields(const std::string& path);

// The name's time as local seconds since 1970; 0 when it cannot be converted.
int64_t GetFileStartTime(const std::string& path);

// True when the title ends in "00.0" and one more character: a file that starts in the
// first ten seconds of an hour, which always begins a new group of normal files.
bool isHourBoundaryName(const std::string& path);

inline constexpr int64_t kMaxGroupGapSeconds = 10;
inline constexpr int kMaxFilesPerGroup = 6;

// True when the file nextPath continues a recording that ended at previousEndSeconds: it
// starts 0..10 seconds later and does not start an hour (the file count is the caller's).
bool continuesRecording(int64_t previousEndSeconds, int64_t nextStartSeconds,
                        const std::string& nextPath);

// "%.0f" of an entry number.
std::string entryNumberText(double number);

}  // namespace dl

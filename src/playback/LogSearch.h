#pragma once
// The search over loaded GPS/sensor logs for moments of high speed or strong acceleration.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dl {

// What the search reads of one log record.
struct LogSearchRecord {
    int64_t timeMs = 0;
    bool gpsValid = false;
    float speedKmh = 0;
    float x = 0, y = 0, z = 0;  // g, Z with gravity
};

struct LogSearchCriteria {
    bool useSpeed = false;
    int speedKmh = 0;
    bool useAcceleration = false;
    bool useX = false, useY = false, useZ = false;
    double xG = 0.40, yG = 0.40, zG = 0.40;
};

struct LogSearchHit {
    int number = 0;  // running number from 1
    int64_t timeMs = 0;
    int fileIndex = 0;
    int recordIndex = 0;
};

// A threshold typed by the user: a decimal number, or nullopt when the text is not one.
std::optional<double> parseThreshold(const std::string& text);

bool passesSpeed(const LogSearchRecord& record, int thresholdKmh);
bool passesAcceleration(const LogSearchRecord& record, const LogSearchCriteria& criteria);

// Evaluates the criteria over every record of every file, in order. With only the speed
// criterion, a run of consecutive passing records is listed once (its first record); a
// run goes on from one file into the next and ends only at a record that fails.
std::vector<LogSearchHit> RunSearch(const std::vector<std::vector<LogSearchRecord>>& files,
                                    const LogSearchCriteria& criteria);

// "%d/%.2d/%.2d %.2d:%.2d:%.2d" of a hit's time.
std::string hitTimeText(int64_t timeMs);

}  // namespace dl

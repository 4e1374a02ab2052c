/*
 * Parses search thresholds and filters the loaded logs' records by speed and acceleration.
 * RunSearch walks the files in order and each file's records in order. A record passes only if it
 * meets every enabled criterion. When speed is the only criterion, just the first record of each
 * run of passing records is listed, and a run may continue from one file into the next. Each hit
 * carries a 1-based number, its time, and its file and record indices.
 */
#include "playback/LogSearch.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/TimeText.h"
#include "playback/LogInfoText.h"

namespace dl {

namespace {

// Rounded to two decimals the way it is shown ("%.2f" read back).
double shownValue(double value) {
    // Example: 0.499 prints as "0.50" and reads back as 0.5, so a 0.5 G threshold matches the
    // value the user sees.
    char text[32];
    snprintf(text, sizeof text, "%.2f", value);
    return std::strtod(text, nullptr);
}

}  // namespace

// Read the same under every locale: a point, or a comma as some users type it, before the
// decimals; blanks around the number are allowed.
std::optional<double> parseThreshold(const std::string& text) {
    std::string number = text;
    const size_t first = number.find_first_not_of(" \t");
    // Empty or all-blank text gives no value.
    if (first == std::string::npos) return std::nullopt;
    number.erase(0, first);
    number.erase(number.find_last_not_of(" \t") + 1);
    // A comma becomes the decimal point only when there is no point: "1,5" gives 1.5 and "1,000"
    // gives 1.0. In "1.5,2" the comma stays, parsing stops there, and the end check rejects it.
    if (number.find('.') == std::string::npos) {
        const size_t comma = number.find(',');
        if (comma != std::string::npos) number[comma] = '.';
    }
    double value = 0;
    // from_chars does not depend on the locale. The checks reject trailing characters, a leading
    // '+', infinities, NaN and negative values.
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value) ||
        value < 0)
        return std::nullopt;
    return value;
}

bool passesSpeed(const LogSearchRecord& record, int thresholdKmh) {
    if (!record.gpsValid) return false;
    int speed = roundedSpeed(record.speedKmh);
    // A threshold of 0 or below means stopped: only records whose rounded speed is 0 pass. For 30,
    // a speed of 29.5 rounds to 30 and passes. Records without valid GPS never pass.
    return thresholdKmh > 0 ? speed >= thresholdKmh : speed == 0;
}

bool passesAcceleration(const LogSearchRecord& record, const LogSearchCriteria& c) {
    // With no axis chosen, no record passes the acceleration test.
    if (!c.useX && !c.useY && !c.useZ) return false;
    if (c.useX && shownValue(std::fabs(record.x)) < c.xG) return false;
    if (c.useY && shownValue(std::fabs(record.y)) < c.yG) return false;
    // Z is measured from 1 G: z = 1.3 gives 0.30.
    if (c.useZ && shownValue(std::fabs(record.z - 1.0)) < c.zG) return false;
    return true;
}

std::vector<LogSearchHit> RunSearch(const std::vector<std::vector<LogSearchRecord>>& files,
                                    const LogSearchCriteria& criteria) {
    std::vector<LogSearchHit> hits;
    // With neither criterion enabled, the result is empty.
    if (!criteria.useSpeed && !criteria.useAcceleration) return hits;
    bool onlySpeed = criteria.useSpeed && !criteria.useAcceleration;
    // Runs go on across files: loaded logs follow each other in time.
    bool inRun = false;
    for (int f = 0; f < static_cast<int>(files.size()); ++f) {
        for (int r = 0; r < static_cast<int>(files[f].size()); ++r) {
            const auto& record = files[f][r];
            bool pass = (!criteria.useSpeed || passesSpeed(record, criteria.speedKmh)) &&
                        (!criteria.useAcceleration || passesAcceleration(record, criteria));
            // Speed only, threshold 30, speeds 40, 45, 20, 50: hits at records 0 and 3. When
            // acceleration is used, every passing record is listed.
            bool listed = pass && !(onlySpeed && inRun);
            inRun = pass;
            if (listed) hits.push_back({static_cast<int>(hits.size()) + 1, record.timeMs, f, r});
        }
    }
    return hits;
}

// Formats the local stamp of timeMs to the second, dropping milliseconds. The year is not padded.
std::string hitTimeText(int64_t timeMs) {
    SYSTEMTIME t = stampOf(timeMs);
    char text[48];
    snprintf(text, sizeof text, "%d/%.2d/%.2d %.2d:%.2d:%.2d", t.wYear, t.wMonth, t.wDay, t.wHour,
             t.wMinute, t.wSecond);
    return text;
}

}  // namespace dl

/*
 * Maps a log file and splits it into blank-delimited words. The first valid "$TQDRL" time from the
 * front and an acceptable one walking back from the end give the log's span. The span becomes a
 * duration capped at an hour, written in seconds or rounded minutes. The string_views point into
 * the mapping, so they are used up before the MappedFile goes out of scope.
 */
#include "catalogue/LogDuration.h"

#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "formats/NmeaFields.h"
#include "platform/MappedFile.h"

namespace dl {
namespace {

constexpr size_t kMaxWordChars = 256;
constexpr int64_t kLatestSecondsAfterFirst = 3610;
constexpr int64_t kMaxDurationSeconds = 3600;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The blank-delimited words of the text; a longer word is read in pieces of 256 characters.
std::vector<std::string_view> wordsOf(std::string_view text) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i]))
            ++i;
        size_t start = i;
        // A word is cut after 256 characters, and the rest starts a new word on the next pass.
        while (i < text.size() && !isBlank(text[i]) && i - start < kMaxWordChars)
            ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

// The time of a valid "$TQDRL" word in seconds, when positive.
std::optional<int64_t> drlSeconds(std::string_view word) {
    if (word.substr(0, 6) != "$TQDRL" || !IsValidDrlSentence(word)) return std::nullopt;
    // Milliseconds are truncated to whole seconds; a time of 0 or less is rejected.
    int64_t seconds = DrlMillis(word) / 1000;
    if (seconds <= 0) return std::nullopt;
    return seconds;
}

std::optional<LogValidTimes> validTimesOf(const std::vector<std::string_view>& words) {
    std::optional<int64_t> first;
    for (std::string_view word : words)
        if ((first = drlSeconds(word))) break;
    if (!first) return std::nullopt;
    // From the end, times more than 3610 s after the first are skipped: with a first time of 1000,
    // a final 5000 is passed over and an earlier 4500 is taken. At the latest the walk ends at the
    // first valid word itself, where the difference is 0.
    for (auto word = words.rbegin(); word != words.rend(); ++word) {
        std::optional<int64_t> last = drlSeconds(*word);
        if (last && *last - *first <= kLatestSecondsAfterFirst) return LogValidTimes{*first, *last};
    }
    return std::nullopt;
}

std::optional<int64_t> durationSeconds(const std::vector<std::string_view>& words) {
    std::optional<LogValidTimes> times = validTimesOf(words);
    if (!times) return std::nullopt;
    // The count is inclusive and capped: first 100 and last 3709 give 3610, which is cut to 3600.
    return std::min(times->lastSeconds - times->firstSeconds + 1, kMaxDurationSeconds);
}

}  // namespace

std::optional<LogValidTimes> logValidTimes(const std::string& path) {
    MappedFile file;
    if (!file.open(path) || !file.data()) return std::nullopt;
    return validTimesOf(
        wordsOf(std::string_view(reinterpret_cast<const char*>(file.data()), file.size())));
}

LogDurationTexts durationUnits(const LanguageTable& texts) {
    return {texts.text("GUI", "Minute", "Min"), texts.text("GUI", "Second", "Sec")};
}

std::string lengthText(int64_t seconds, const LogDurationTexts& units) {
    char text[32];
    if (seconds < 60) {
        std::snprintf(text, sizeof text, "%d ", int(seconds));
        return text + units.second;
    }
    // Rounds to the nearest minute: 89 s shows "1 Min", 90 s shows "2 Min".
    std::snprintf(text, sizeof text, "%d ", int((seconds + 30) / 60));
    return text + units.minute;
}

std::string logDurationText(const std::string& path, const LogDurationTexts& units) {
    MappedFile file;
    std::optional<int64_t> seconds;
    if (file.open(path) && file.data())
        seconds = durationSeconds(
            wordsOf(std::string_view(reinterpret_cast<const char*>(file.data()), file.size())));
    // An unreadable log, or one with no valid time, shows minutes, never seconds.
    if (!seconds) return "0 " + units.minute;
    return lengthText(*seconds, units);
}

std::string GetLogDuration(const std::string& path, const LanguageTable& texts) {
    return logDurationText(path, durationUnits(texts));
}

}  // namespace dl

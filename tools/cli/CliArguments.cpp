/*
 * Turns command-line text into checked numbers, times and paths. The private parsers (numberOf,
 * wholeNumberOf, timeOf) decide whether text is a value at all. The validators wrap those parsers
 * for the CLI11 parser, so a bad value stops parsing with exit 2. The require and parse functions
 * run the same checks after parsing and throw a UserError for values that do not fit. Each
 * validator is a function-local static, built on first call and shared by reference by every
 * option that checks with it.
 */
#include "cli/CliArguments.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "cli/CardLoading.h"
#include "cli/CliCommon.h"
#include "formats/RecorderTime.h"
#include "platform/FileSearch.h"

namespace dl::cli {
namespace {

// Empty text has nothing to parse. strtod must consume the whole text, so "5s" or " 5" fails.
// "nan" and "inf" pass here, which is why secondsValue also requires a finite value.
std::optional<double> numberOf(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;
}

// The character filter rejects spaces, decimals and letters before strtoll runs, because strtoll
// would skip leading whitespace. errno reports overflow of long long, and anything above INT32_MAX
// is refused as well.
std::optional<long long> wholeNumberOf(const std::string& text) {
    if (text.empty() || text.find_first_not_of("+-0123456789") != std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size() || value > INT32_MAX) return std::nullopt;
    return value;
}

// sscanf returns 7 when a character follows the seconds, so trailing text such as "...:05x" fails
// the count of 6. Each field is bounded to 0..65535 before the uint16_t casts so that no value
// wraps.
std::optional<int64_t> timeOf(const std::string& text) {
    int fields[6] = {};
    char end = 0;
    if (std::sscanf(text.c_str(), "%d.%d.%d %d:%d:%d%c", &fields[0], &fields[1], &fields[2],
                    &fields[3], &fields[4], &fields[5], &end) != 6)
        return std::nullopt;
    for (int field : fields)
        if (field < 0 || field > 65535) return std::nullopt;
    // The SYSTEMTIME fields are year, month, day of week (0), day, hour, minute, second and
    // milliseconds (0). isValidDateTime then rejects dates such as month 13 or 31 February.
    const SYSTEMTIME time = {
        uint16_t(fields[0]), uint16_t(fields[1]), 0, uint16_t(fields[2]), uint16_t(fields[3]),
        uint16_t(fields[4]), uint16_t(fields[5]), 0};
    if (!isValidDateTime(time)) return std::nullopt;
    return TimeToMillis(time);
}

}  // namespace

// A parser check: accepts tells a good value; rule says what one looks like.
CLI::Validator valueCheck(bool (*accepts)(const std::string&), const std::string& rule,
                          const std::string& name) {
    // For CLI11 an empty string from the check means the value is accepted. Any other string
    // becomes the error, for example "a count is a whole number of 1 or more, not 0".
    return CLI::Validator(
        [accepts, rule](std::string& text) {
            return accepts(text) ? std::string() : rule + ", not " + text;
        },
        name, name);
}

// The static is built once, so every option that checks seconds shares this one validator object.
const CLI::Validator& secondsValue() {
    static const CLI::Validator check = valueCheck(
        [](const std::string& text) {
            const std::optional<double> value = numberOf(text);
            return value && std::isfinite(*value) && *value > 0;
        },
        "seconds are a number above 0", "SECONDS");
    return check;
}

const CLI::Validator& countValue() {
    static const CLI::Validator check = valueCheck(
        [](const std::string& text) {
            const std::optional<long long> value = wholeNumberOf(text);
            return value && *value >= 1;
        },
        "a count is a whole number of 1 or more", "COUNT");
    return check;
}

const CLI::Validator& rowValue() {
    static const CLI::Validator check = valueCheck(
        [](const std::string& text) {
            const std::optional<long long> value = wholeNumberOf(text);
            return value && *value >= 0;
        },
        "a row is a whole number of 0 or more", "ROW");
    return check;
}

const CLI::Validator& timeValue() {
    static const CLI::Validator check =
        valueCheck([](const std::string& text) { return timeOf(text).has_value(); },
                   "a time is \"YYYY.MM.DD hh:mm:ss\"", "TIME");
    return check;
}

void addStretchOptions(CLI::App& command, std::string& from, std::string& to) {
    command.add_option("--from", from, "Start \"YYYY.MM.DD hh:mm:ss\"")->check(timeValue());
    command.add_option("--to", to, "End \"YYYY.MM.DD hh:mm:ss\" (its whole second)")
        ->check(timeValue());
}

int64_t parseCliTime(const std::string& text) {
    const std::optional<int64_t> time = timeOf(text);
    if (!time) throw UserError("a time is \"YYYY.MM.DD hh:mm:ss\", not " + text);
    return *time;
}

// The row >= 0 test comes first, so a negative row is refused before its size_t cast could turn it
// into a huge index.
void requireRow(int row, size_t listSize, const std::string& listName) {
    if (row >= 0 && size_t(row) < listSize) return;
    throw UserError("no " + listName + " row " + std::to_string(row) + ": the list has " +
                    std::to_string(listSize) + (listSize == 1 ? " row" : " rows"));
}

void requireRows(const std::vector<int>& rows, size_t listSize, const std::string& listName) {
    for (int row : rows)
        requireRow(row, listSize, listName);
}

// A time names its whole second. With beginMs at 12:00:05.400, the text "12:00:05" gives
// 12:00:05.000, and 000+999 is not below 400, so it is accepted. The end is compared without that
// second.
int64_t timeWithin(const std::string& text, int64_t beginMs, int64_t endMs) {
    const int64_t timeMs = parseCliTime(text);
    // A time names its whole second.
    if (timeMs + 999 < beginMs || timeMs > endMs)
        throw UserError(text + " lies outside the loaded recording (" + cliTimeText(beginMs) +
                        " - " + cliTimeText(endMs) + ")");
    return timeMs;
}

// The message tells a path that exists as a regular file apart from a path that does not exist.
void requireFolder(const std::string& path) {
    if (isFolder(path)) return;
    throw UserError((isRegularFile(path) ? "not a folder: " : "no such folder: ") + path);
}

void requireFile(const std::string& path) {
    if (isRegularFile(path)) return;
    throw UserError((isFolder(path) ? "not a file: " : "no such file: ") + path);
}

}  // namespace dl::cli

// "log": loads a GPS/sensor log and prints its records.
#include <charconv>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/CliArguments.h"
#include "cli/CliCommon.h"
#include "formats/CInfoLogFile.h"
#include "formats/LogClock.h"

namespace dl::cli {
namespace {

// Formats as "YYYY.MM.DD hh:mm:ss". `snprintf` stops at the buffer size rather than overrunning
// it.
std::string timeText(const SYSTEMTIME& t) {
    char text[48];
    std::snprintf(text, sizeof text, "%04u.%02u.%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond);
    return text;
}

// When the local milliseconds cannot be converted, a zeroed `SYSTEMTIME` is printed, giving
// all-zero fields instead of an error.
std::string millisText(int64_t localMillis) {
    return timeText(systemTimeFromLocalMillis(localMillis).value_or(SYSTEMTIME{}));
}

// The float as the double with the same shortest decimal form (18.52f prints as 18.52).
double shortest(float value) {
    char text[32];
    // `to_chars` with no precision writes the shortest text that reads back as the same float.
    // Parsing that text as a double then drops the float's binary tail, so 18.52f does not print
    // as 18.520000457763672.
    auto written = std::to_chars(text, text + sizeof text, value);
    double out = 0;
    std::from_chars(text, written.ptr, out);
    return out;
}

// The record's time as shown: with --gps-time the log's own clock error is taken off.
nlohmann::json recordJson(const LogRecord& r, const TimeCorrection& correction) {
    // Both `timeMs` and `time` use the corrected time, while `gpsTime` is the record's own field
    // and is printed untouched.
    return {{"timeMs", correction.apply(r.time)},
            {"time", millisText(correction.apply(r.time))},
            {"valid", r.valid != 0},
            {"latitude", r.latitude},
            {"longitude", r.longitude},
            {"altitude", shortest(r.altitude)},
            {"speed", shortest(r.speed)},
            {"course", shortest(r.course)},
            {"satellitesUsed", r.satellitesUsed},
            {"satellitesInView", r.satellitesInView},
            {"hdop", shortest(r.hdop)},
            {"gpsTime", timeText(r.gpsTime)},
            {"recordKind", r.recordKind},
            {"accelX", shortest(r.accelX)},
            {"accelY", shortest(r.accelY)},
            {"accelZ", shortest(r.accelZ)},
            {"drl8", r.drl8},
            {"drl9", r.drl9}};
}

// JSON prints every record; the text form prints only the count, the correction note and the first
// and last times.
void printLog(const CInfoLogFile& log, bool json, const TimeCorrection& correction) {
    if (json) {
        nlohmann::json records = nlohmann::json::array();
        for (const LogRecord& record : log.records())
            records.push_back(recordJson(record, correction));
        nlohmann::json document = {
            {"path", log.path()}, {"recordCount", log.recordCount()}, {"records", records}};
        if (correction.wanted) document["timeNote"] = correction.note();
        std::cout << document.dump(2) << "\n";
        return;
    }
    std::cout << "recordCount: " << log.recordCount() << "\n";
    if (correction.wanted) std::cout << "times: " << correction.note() << "\n";
    // Returns before reading the first and last records, which an empty log does not have.
    if (log.recordCount() == 0) return;
    std::cout << "first: " << millisText(correction.apply(log.records().front().time)) << "\n"
              << "last: " << millisText(correction.apply(log.records().back().time)) << "\n";
}

}  // namespace

// The log is loaded only when `context.run` is invoked, after parsing, and `requireFile` is
// checked first. Any load result other than `kLoadDone` becomes a `UserError` carrying the
// viewer's localized load-error text and the path.
void registerLogCommands(CLI::App& cli, CliContext& context) {
    struct Arguments {
        std::string path;
        bool json = false;
    };
    auto arguments = std::make_shared<Arguments>();
    CLI::App* command = cli.add_subcommand("log", "Load a GPS/sensor log (.log) and show it");
    command->add_option("FILE", arguments->path, "The log file")->required();
    command->add_flag("--json", arguments->json, "Print every record as JSON");
    addGpsTimeFlag(*command, context);
    command->callback([&context, arguments] {
        context.run = [&context, arguments] {
            requireFile(arguments->path);
            CInfoLogFile log;
            NullWorkerHost host;
            if (log.Load(arguments->path, host, context.app().settings.mapType) !=
                CInfoLogFile::kLoadDone) {
                std::string error =
                    context.app().texts.text("Message", "LogLoadError", "Log Loading Error");
                throw UserError(error + ": " + arguments->path);
            }
            // The correction is built from the log itself and applies only when the `showGpsTime`
            // setting is nonzero.
            printLog(log, arguments->json,
                     correctionOfLog(log, context.app().settings.showGpsTime != 0));
            return 0;
        };
    });
}

}  // namespace dl::cli

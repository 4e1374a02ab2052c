/*
 * Turns the shared search options into CardSearchCriteria and renders CardHit lists for output, as
 * JSON objects or as tab-separated table rows. The JSON and the table use the same precision per
 * kind: three decimals for acceleration and one for the other kinds. Hits are numbered from 1 in
 * list order in both forms.
 */
#include "cli/SearchOptions.h"

#include <cmath>
#include <iostream>

#include "cardsearch/HitsCsv.h"
#include "cli/CliArguments.h"

namespace dl::cli {
namespace {

using nlohmann::json;

// Rounds to 1/scale, e.g. rounded(0.12345, 1000) = round(123.45) / 1000 = 0.123.
double rounded(double value, double scale) {
    return std::round(value * scale) / scale;
}

}  // namespace

void addCriteriaOptions(CLI::App& command, CriteriaArguments& arguments) {
    // --accel and --speed-over take positive numbers only; --signal accepts only the four listed
    // names.
    command
        .add_option("--accel", arguments.accelG, "Horizontal acceleration (X or Y) of G or more")
        ->check(CLI::PositiveNumber);
    command.add_option("--speed-over", arguments.speedKmh, "Speed of KMH or more")
        ->check(CLI::PositiveNumber);
    command.add_option("--signal", arguments.signals, "A car signal switched on (repeatable)")
        ->check(CLI::IsMember({"brake", "left", "right", "emergency"}));
    command.add_flag("--gps-lost", arguments.gpsLost, "The GPS fix lost");
}

CardSearchCriteria criteriaOf(const CriteriaArguments& arguments) {
    CardSearchCriteria criteria;
    criteria.accelG = arguments.accelG;
    criteria.speedOverKmh = arguments.speedKmh;
    // Each named signal ORs its bit into signalBits, so a name given twice sets its bit only once.
    for (const std::string& name : arguments.signals)
        criteria.signalBits |= signalBitOf(*signalKindNamed(name));
    criteria.gpsLost = arguments.gpsLost;
    return criteria;
}

json spanJson(int64_t beginMs, int64_t endMs) {
    return {{"beginMs", beginMs},
            {"endMs", endMs},
            {"begin", momentText(beginMs)},
            {"end", momentText(endMs)}};
}

// Acceleration values are rounded to three decimals (scale 1000) and all others to one. "axis"
// appears only for a nonzero axis character, "place" only when the hit has a position (six
// decimals), and "entry" only when the hit names an entry.
json hitJson(int number, const CardHit& hit) {
    json out = {{"number", number},
                {"time", momentText(hit.timeMs)},
                {"timeMs", hit.timeMs},
                {"kind", hitKindName(hit.kind)},
                {"value", rounded(hit.value, hit.kind == HitKind::Acceleration ? 1000 : 10)},
                {"unit", hitUnit(hit.kind)},
                {"span", spanJson(hit.beginMs, hit.endMs)}};
    if (hit.axis) out["axis"] = std::string(1, hit.axis);
    if (hit.hasPlace)
        out["place"] = {{"latitude", rounded(hit.latitude, 1e6)},
                        {"longitude", rounded(hit.longitude, 1e6)}};
    if (hit.entry)
        out["entry"] = {{"kind", entryKindName(*hit.entry)},
                        {"number", std::llround(hit.entry->number)},
                        {"channel", hit.entry->channel},
                        {"path", hit.entry->path}};
    return out;
}

// The header is followed by one row per hit, numbered from 1; a hit with no entry shows "-" in the
// Entry column.
void printHits(const std::vector<CardHit>& hits) {
    std::cout << "No\tTime\tKind\tValue\tEntry\n";
    int number = 0;
    for (const CardHit& hit : hits) {
        std::cout << ++number << "\t" << momentText(hit.timeMs) << "\t" << hitKindName(hit.kind)
                  << "\t" << plainNumber(hit.value, hit.kind == HitKind::Acceleration ? 3 : 1)
                  << " " << hitUnit(hit.kind) << "\t"
                  << (hit.entry ? hit.entry->path : std::string("-")) << "\n";
    }
}

// Hit i is given the number i + 1, matching the table's numbering.
json hitsJson(const std::vector<CardHit>& hits) {
    json list = json::array();
    for (size_t i = 0; i < hits.size(); ++i)
        list.push_back(hitJson(int(i) + 1, hits[i]));
    return list;
}

}  // namespace dl::cli

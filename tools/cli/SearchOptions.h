#pragma once
// What "search" and "library search" share: the criteria options, and the hits as the
// command line shows them (one JSON object per hit, or a table row).

#include <CLI/CLI.hpp>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cardsearch/CardSearch.h"

namespace dl::cli {

struct CriteriaArguments {
    std::optional<double> accelG;
    std::optional<int> speedKmh;
    std::vector<std::string> signals;
    bool gpsLost = false;
};

// --accel, --speed-over, --signal (repeatable) and --gps-lost.
void addCriteriaOptions(CLI::App& command, CriteriaArguments& arguments);
CardSearchCriteria criteriaOf(const CriteriaArguments& arguments);

// {"beginMs", "endMs", "begin", "end"} of a stretch.
nlohmann::json spanJson(int64_t beginMs, int64_t endMs);
// A hit numbered from 1.
nlohmann::json hitJson(int number, const CardHit& hit);
// The hits as a table on standard output.
void printHits(const std::vector<CardHit>& hits);
// The hits as a JSON array.
nlohmann::json hitsJson(const std::vector<CardHit>& hits);

}  // namespace dl::cli

#pragma once
// Search hits as CSV (RFC 4180: comma-separated, CR LF line ends, fields quoted when they
// hold a comma, a quote or a line break). Numbers are written the same way in every locale.

#include <string>
#include <vector>

#include "cardsearch/CardSearch.h"

namespace dl {

// The header line and one line per hit.
std::string hitsCsv(const std::vector<CardHit>& hits);

// Writes the CSV to path (beside, then renamed into place); false when it cannot be written.
bool saveHitsCsv(const std::string& path, const std::vector<CardHit>& hits);

// "event", "normal" or "log" of the entry that covers a hit.
const char* entryKindName(const CoveringEntry& entry);
// The unit of a hit's value: "g", "km/h" or "s".
const char* hitUnit(HitKind kind);
// A number with at most `decimals` decimals, "." as the decimal sign, no trailing zeros.
std::string plainNumber(double value, int decimals);

}  // namespace dl

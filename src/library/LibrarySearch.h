#pragma once
// The card-wide search over the library: the same criteria and hits, over every vehicle's
// telemetry (or one vehicle's), limited to a time and a place. Only the blocks of telemetry
// whose summary can meet a criterion are read.

#include <string>
#include <vector>

#include "cardsearch/CardSearch.h"
#include "library/LibraryStorage.h"

namespace dl {

struct LibraryHit {
    std::string vehicle;
    CardHit hit;
};

// Hits in time order (then by vehicle). A hit is in the place's radius when the place it is
// shown at is.
std::vector<LibraryHit> searchLibrary(LibraryStorage& storage, const CardSearchCriteria& criteria,
                                      const LibraryScope& scope);

}  // namespace dl

#pragma once
// Taking part of the library out again: one trip, or one import of a card or backup. Files
// the library copied stay on the medium; only the library forgets them.
//
//   WriteTransaction write(storage);
//   std::optional<RemovalResult> removed = removeTripFromLibrary(storage, tripId);
//   write.commit();

#include <cstdint>
#include <optional>
#include <string>

#include "library/LibraryStorage.h"

namespace dl {

struct RemovalResult {
    std::string vehicle;
    int trips = 0;  // trips removed
    int files = 0;  // files forgotten
};

// Removes the trip, its waypoints and telemetry, and the files that hold no other trip of the
// vehicle (an import of their card or backup brings them back). nullopt when there is no such
// trip.
std::optional<RemovalResult> removeTripFromLibrary(LibraryStorage& storage, int64_t tripId);

// Removes the import and the files it brought in, with the telemetry and the trips of the
// time that only those files covered (what other imports hold stays). nullopt when there is
// no such import.
std::optional<RemovalResult> removeImportFromLibrary(LibraryStorage& storage, int64_t importId);

}  // namespace dl

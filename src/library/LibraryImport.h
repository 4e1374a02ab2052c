#pragma once
// Reads a card or a backup folder into the library: every recording and log by its SHA-256
// (a file the library holds already is not taken again), the recorder's settings and clock
// check, the telemetry the card-wide search runs over, and the trips of the logs, joined
// with the trips the library has when they follow each other. The whole import is one write
// transaction: a second import of the same card waits for the first, then finds every file
// known.

#include <optional>
#include <string>
#include <vector>

#include "formats/LogClock.h"
#include "library/LibraryStorage.h"
#include "library/TripFinder.h"
#include "platform/WorkerHost.h"

namespace dl {

struct ImportOptions {
    std::string vehicle;     // the vehicle the card belongs to
    std::string copyFolder;  // empty: the library refers to the files where they are
    int mapType = 4;         // the viewer's MapType setting (which positions are a fix)
    TripOptions trips;
};

struct ImportResult {
    std::string vehicle;
    int newFiles = 0;
    int knownFiles = 0;
    int copiedFiles = 0;
    std::vector<std::string> unreadable;  // files that could not be read (full paths)
    LogClock clock;                       // measured on the new log with the most fixes
    std::vector<Trip> trips;              // the trips the import made or extended
};

// Imports the folder; nullopt when the host's cancel flag was raised (nothing is kept).
// Throws LibraryError when the folder is not a recorder's or the library fails.
std::optional<ImportResult> importCard(LibraryStorage& storage, const std::string& root,
                                       const ImportOptions& options, WorkerHost& host);

}  // namespace dl

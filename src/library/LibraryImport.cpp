/*
 * Imports a recorder card or backup into the library inside one write transaction. importCard
 * lists the card's sources and keys each by SHA-256; a key repeated on the card or already stored
 * counts as known, and a stored one is recorded as held by this import. The rest are parsed, and
 * copied under the copy folder when one is given. Then the import is recorded with the card's
 * config texts and measured clock, files and holders are added, the new telemetry is merged into
 * the vehicle's blocks, and trips found in the new logs' seconds are stored, joined with nearby
 * stored trips. A cancel returns nullopt without commit.
 */
#include "library/LibraryImport.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <span>

#include "cardsearch/CardSources.h"
#include "catalogue/CardFolder.h"
#include "library/TelemetryBlocks.h"
#include "platform/FileCopy.h"
#include "platform/FileSearch.h"
#include "platform/Sha256.h"
#include "platform/UserFolders.h"

namespace dl {
namespace {

// A new file of the card, read.
struct NewFile {
    LibraryFile file;
    // The parsed seconds and spans of the file.
    SourceTelemetry telemetry;
};

// The folder as a whole path (the library is read from other folders than the importer's),
// without trailing slashes.
std::string wholePathOf(const std::string& folder) {
    // If the path cannot be made absolute the folder is used as given.
    std::error_code failed;
    std::filesystem::path whole = std::filesystem::absolute(folder, failed);
    std::string root = failed ? folder : whole.lexically_normal().string();
    // Trailing slashes go but a lone "/" stays: "/media/card/" becomes "/media/card".
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    return root;
}

std::string configText(const std::string& root, const std::string& relative) {
    std::optional<std::string> path = resolvePath(root, relative);
    // A missing or unreadable config file gives an empty text.
    if (!path) return {};
    return readFileBytes(*path).value_or(std::string());
}

LibraryFile libraryFileOf(const std::string& root, const SourceTelemetry& source) {
    LibraryFile file;
    file.kind = source.file.kind;
    file.channel = source.file.channel;
    file.event = source.file.event;
    file.folder = root;
    file.relativePath = source.file.relativePath;
    file.indexRelativePath = source.file.indexRelativePath;
    // A failed size lookup, returned as negative, is stored as 0.
    file.sizeBytes = std::max<int64_t>(0, fileSize(joinPath(root, file.relativePath)));
    // The time range runs from the first span's begin to the last span's end; with no spans the
    // defaults stay.
    if (!source.spans.empty()) {
        file.beginMs = source.spans.front().beginMs;
        file.endMs = source.spans.back().endMs;
    }
    return file;
}

// A held file keeps only its hash and where it lies on this card; it is not parsed.
LibraryFile heldFile(const std::string& root, const SourceFile& source, const std::string& sha) {
    LibraryFile file;
    file.sha256 = sha;
    file.folder = root;
    file.relativePath = source.relativePath;
    file.indexRelativePath = source.indexRelativePath;
    return file;
}

// Copies a file and its index below the copy folder, checked on the medium; false when
// either copy failed (neither is kept then).
bool copyIntoLibrary(LibraryFile& file, const std::string& copyRoot) {
    VerifiedCopy data, index;
    std::string target = joinPath(copyRoot, file.relativePath);
    if (!makeFolders(parentFolderOf(target))) return false;
    // The copy's hash must equal the one taken when the card was read, or the import fails.
    if (!data.copy(file.path(), target) || data.sha256() != file.sha256) return false;
    if (!file.indexRelativePath.empty() &&
        !index.copy(joinPath(file.folder, file.indexRelativePath),
                    joinPath(copyRoot, file.indexRelativePath)))
        return false;
    // Committed only after both copies succeeded, so a failure of either leaves neither.
    if (!data.commit() || (!file.indexRelativePath.empty() && !index.commit())) return false;
    // The library records the copy, not the card, as the file's folder.
    file.folder = copyRoot;
    return true;
}

std::string sha256Of(std::string_view bytes) {
    Sha256 hash;
    hash.update(bytes.data(), bytes.size());
    return hash.hex();
}

// A file of the card read once: its key, and what parsing it gave when it is new.
struct ReadFile {
    std::string sha256;
    std::string indexSha256;
    std::optional<std::string> firstBytes;  // the log, or the pair's index
};

// The key of a source: a log is read whole (and parsed later from the same bytes); a
// recording's data file is hashed in pieces (only its index is parsed).
std::optional<ReadFile> keyOf(const std::string& root, const SourceFile& source) {
    std::string path = joinPath(root, source.relativePath);
    ReadFile read;
    // The log's bytes are kept in firstBytes so parseNew parses them without reading again.
    if (source.kind == SourceKind::Log) {
        read.firstBytes = readFileBytes(path);
        if (!read.firstBytes) return std::nullopt;
        read.sha256 = sha256Of(*read.firstBytes);
        return read;
    }
    // A data file is hashed from disk without keeping its bytes.
    std::optional<std::string> sha = sha256OfFile(path);
    if (!sha) return std::nullopt;
    read.sha256 = *sha;
    return read;
}

// Parses a new source from the bytes read for its key (a pair's index is read now, once).
NewFile parseNew(const std::string& root, const ListedSource& source, ReadFile read, int mapType,
                 LogClock& clock) {
    NewFile file;
    // For a pair, firstBytes becomes the index bytes, the part that is parsed.
    if (source.file.kind != SourceKind::Log && !source.file.indexRelativePath.empty())
        read.firstBytes = readFileBytes(joinPath(root, source.file.indexRelativePath));
    // The index hash is set only when the index could be read.
    if (source.file.kind != SourceKind::Log && read.firstBytes)
        read.indexSha256 = sha256Of(*read.firstBytes);
    LogClock logClock;
    // Without bytes, such as a pair without an index, readSource reads the file itself.
    file.telemetry = read.firstBytes
                         ? readSourceBytes(root, source.file, *read.firstBytes, mapType, &logClock)
                         : readSource(root, source.file, mapType);
    // The clock measured from the most samples wins: a log measured on 120 samples replaces one
    // from 40.
    if (logClock.measured && logClock.samples > clock.samples) clock = logClock;
    file.file = libraryFileOf(root, file.telemetry);
    file.file.sha256 = read.sha256;
    file.file.indexSha256 = read.indexSha256;
    return file;
}

// logsOnly keeps only log files; trips are found from those alone.
std::vector<TelemetrySecond> mergedSeconds(const std::vector<NewFile>& files, bool logsOnly) {
    std::vector<std::span<const TelemetrySecond>> lists;
    for (const NewFile& file : files)
        if (!logsOnly || file.file.kind == SourceKind::Log)
            lists.emplace_back(file.telemetry.seconds);
    return mergeSeconds(lists);
}

// Adds the new seconds to the vehicle's blocks.
void storeTelemetry(LibraryStorage& storage, int64_t vehicleId,
                    const std::vector<TelemetrySecond>& seconds) {
    // Each block's existing seconds are merged with the new ones, and the summary is worked out
    // again from the merged block.
    for (auto& [begin, added] : splitIntoBlocks(seconds)) {
        std::vector<TelemetrySecond> kept = storage.blockSeconds(vehicleId, begin);
        std::vector<TelemetrySecond> block =
            kept.empty() ? std::move(added) : mergeSeconds({kept, added});
        storage.putBlock(vehicleId, begin, block, summariseBlock(block));
    }
}

// Stores the found trips, each joined with the library's trips within a stop of it.
std::vector<Trip> storeTrips(LibraryStorage& storage, int64_t vehicleId,
                             std::vector<FoundTrip> found, const TripOptions& options) {
    std::vector<Trip> stored;
    for (FoundTrip& next : found) {
        next.trip.vehicleId = vehicleId;
        // The window is widened by a stop on each side: a 10:00 to 10:30 trip with a 5-minute stop
        // looks at 9:55 to 10:35.
        std::vector<Trip> near = storage.tripsOverlapping(
            vehicleId, next.trip.beginMs - options.stopMs(), next.trip.endMs + options.stopMs());
        if (near.empty()) {
            next.trip.id = storage.addTrip(next.trip);
            storage.addWaypoints(next.trip.id, next.waypoints);
            stored.push_back(next.trip);
            continue;
        }
        // The first overlapping trip keeps its id; the others are folded into it.
        Trip joined = near.front();
        for (size_t i = 1; i < near.size(); ++i) {
            joined = joinedTrip(joined, near[i]);
            storage.foldTrip(near[i].id, joined.id);
        }
        joined = joinedTrip(joined, next.trip);
        storage.updateTrip(joined);
        storage.addWaypoints(joined.id, next.waypoints);
        // Trips stored earlier in this call that are now joined are dropped, so each joined trip
        // is returned once.
        std::erase_if(stored, [&](const Trip& t) {
            return std::any_of(near.begin(), near.end(),
                               [&](const Trip& n) { return n.id == t.id; });
        });
        stored.push_back(joined);
    }
    return stored;
}

int64_t nowMs() {
    using namespace std::chrono;
    // Milliseconds since the Unix epoch.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::optional<ImportResult> importCard(LibraryStorage& storage, const std::string& cardRoot,
                                       const ImportOptions& options, WorkerHost& host) {
    std::string root = wholePathOf(cardRoot);
    // Both checks throw before anything is written.
    if (!isFolder(root) || !hasRecorderFolders(root))
        throw LibraryError("not a recorder card or backup: " + cardRoot);
    if (options.vehicle.empty()) throw LibraryError("no vehicle given for " + cardRoot);
    std::vector<ListedSource> listed = listCardSources(root);
    // Progress moves one step per listed source.
    host.setProgressRange(0, int(listed.size()));
    host.setProgressPos(0);

    // Everything below is written in this one transaction, committed only at the end.
    WriteTransaction write(storage);
    ImportResult result;
    result.vehicle = options.vehicle;
    int64_t vehicleId = storage.vehicleId(options.vehicle);
    // Copies go to a folder per vehicle; an empty copy folder means nothing is copied.
    std::string copyRoot =
        options.copyFolder.empty() ? std::string() : joinPath(options.copyFolder, options.vehicle);
    std::set<std::string> seen;
    std::vector<NewFile> added;
    std::vector<LibraryFile> held;  // files the library has already, as this card holds them
    int position = 0;
    for (const ListedSource& source : listed) {
        // A cancel returns before the transaction is committed.
        if (host.cancelRequested()) return std::nullopt;
        host.setProgressPos(position++);
        std::string path = joinPath(root, source.file.relativePath);
        std::optional<ReadFile> read = keyOf(root, source.file);
        if (!read) {
            result.unreadable.push_back(path);
            continue;
        }
        // The first of two identical files is handled as usual; the second only counts as known
        // and is not added as a holder again.
        bool repeated = !seen.insert(read->sha256).second;
        if (repeated || storage.hasFile(read->sha256)) {
            result.knownFiles++;
            if (!repeated) held.push_back(heldFile(root, source.file, read->sha256));
            continue;
        }
        // The key's bytes are moved into parsing, and result.clock may be replaced by this
        // source's clock.
        NewFile file = parseNew(root, source, std::move(*read), options.mapType, result.clock);
        if (!copyRoot.empty()) {
            // A failed copy aborts the whole import by throwing.
            if (!copyIntoLibrary(file.file, copyRoot))
                throw LibraryError("cannot copy " + path + " into " + copyRoot);
            result.copiedFiles++;
        }
        added.push_back(std::move(file));
    }
    host.setProgressPos(int(listed.size()));
    result.newFiles = int(added.size());

    LibraryImport import;
    import.vehicleId = vehicleId;
    import.sourceFolder = root;
    import.copyFolder = copyRoot;
    import.importedAtMs = nowMs();
    import.settingsText = configText(root, "config/set.ini");
    import.versionText = configText(root, "config/version.ini");
    import.clockMeasured = result.clock.measured;
    import.clockZoneMinutes = result.clock.zoneMinutes;
    import.clockErrorMs = result.clock.errorMs;
    // The import row comes first: files and holders refer to its id.
    int64_t importId = storage.addImport(import);
    for (const NewFile& file : added)
        storage.addFile(vehicleId, importId, file.file);
    for (const LibraryFile& file : held)
        storage.addFileHolder(importId, file);
    storage.setImportCounts(importId, result.newFiles, result.knownFiles);
    // The telemetry of every new file is stored, but trips below come from the logs' seconds only.
    storeTelemetry(storage, vehicleId, mergedSeconds(added, false));
    result.trips = storeTrips(storage, vehicleId,
                              findTrips(mergedSeconds(added, true), options.trips), options.trips);
    // A cancel during the writes still leaves the transaction uncommitted.
    if (host.cancelRequested()) return std::nullopt;
    write.commit();
    return result;
}

}  // namespace dl

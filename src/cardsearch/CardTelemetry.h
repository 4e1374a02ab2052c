#pragma once
// A card's telemetry, read once: every camera's recordings, the audio and the GPS/sensor
// logs, each summarised per second and merged into one card-wide sequence, with the
// stretches each file covers. Files read before come from the cache beside the viewer's
// settings while their size and time of change are the same.
//
//   CardTelemetryOptions options;
//   options.mapType = settings.mapType;
//   options.cacheFolder = TelemetryCache::folderIn(settings.settingsFolder());
//   CardTelemetry card = CardTelemetry::read(root, options, host);   // host: progress, cancel
//   std::vector<CardHit> hits = searchCard(card, criteria);

#include <optional>
#include <string>
#include <vector>

#include "cardsearch/CardSources.h"
#include "cardsearch/SourceTelemetry.h"
#include "cardsearch/TelemetryCache.h"
#include "platform/WorkerHost.h"

namespace dl {

struct CardTelemetryOptions {
    int mapType = 4;          // the viewer's MapType setting
    std::string cacheFolder;  // empty: no cache is read or written
    int threads = 2;          // readers working at once on files not in the cache
};

struct CardReadStats {
    int sources = 0;        // files of the card taken into account
    int fromCache = 0;      // of those, how many came from the cache
    std::string cacheFile;  // empty without a cache
    bool cacheSaved = false;
};

// The recording (or log) that holds a moment, as the catalogue lists it.
struct CoveringEntry {
    SourceKind kind = SourceKind::Video;  // Video or Log
    bool event = false;
    int channel = -1;
    std::string path;  // full path of the data file or log
    double number = 0;
};

class CardTelemetry {
  public:
    // Reads the card. Progress goes to host as a range over the files and the position after
    // each; nullopt when host's cancel flag was raised (nothing is saved then).
    static std::optional<CardTelemetry> read(const std::string& root,
                                             const CardTelemetryOptions& options, WorkerHost& host);

    const std::string& root() const { return root_; }
    // Each file's stretches and state, in the order of listCardSources (its seconds are
    // folded into seconds() and kept only while the cache needs them).
    const std::vector<SourceTelemetry>& sources() const { return sources_; }
    // Every file's seconds merged into one summary per second, in time order.
    const std::vector<TelemetrySecond>& seconds() const { return seconds_; }
    const CardReadStats& stats() const { return stats_; }

    // The recording that holds a moment: an event before a normal recording, a lower camera
    // before a higher one, then a log; nullopt when nothing covers it.
    std::optional<CoveringEntry> entryAt(int64_t timeMs) const;

    // Full path of a source's data file or log.
    std::string pathOf(const SourceTelemetry& source) const;
    // A camera's file or a log as the entry it belongs to.
    CoveringEntry entryOf(const SourceTelemetry& source) const;

  private:
    // Takes everything from the cache when no file changed; false otherwise.
    bool takeWholeCache(const std::vector<ListedSource>& files, CacheContents& cached);
    // Takes the unchanged files from the cache; the positions of those to read.
    std::vector<size_t> takeUnchanged(std::vector<ListedSource>& files,
                                      std::optional<CacheContents>& cached);
    void indexCoverage();

    // A stretch of a recording or log, for finding what covers a moment.
    struct CoverEntry {
        int64_t beginMs = 0;
        int64_t endMs = 0;
        int source = 0;
    };

    std::string root_;
    std::vector<SourceTelemetry> sources_;
    std::vector<TelemetrySecond> seconds_;
    CardReadStats stats_;
    std::vector<CoverEntry> cover_;     // by beginMs
    std::vector<int64_t> coverEndMax_;  // the latest end among cover_[0..i]
};

}  // namespace dl

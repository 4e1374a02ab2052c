#pragma once
// The telemetry of a card's files kept between runs, one cache file per card beside the
// viewer's settings. Each file's entry holds its size and time of change (and its index's);
// an entry whose files changed is read again. A cache written under another format, time
// zone or map setting, or one that is damaged, is ignored as a whole.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cardsearch/SourceTelemetry.h"

namespace dl {

// What the cached values depend on besides the files themselves.
struct CacheContext {
    int mapType = 0;
    std::string timeZone;  // local time rules (cached times are local)

    // The context of this process: the TZ setting and the zone's offsets.
    static CacheContext current(int mapType);
    friend bool operator==(const CacheContext&, const CacheContext&) = default;
};

// What a cache file holds: each file's entry, and the seconds of all of them merged.
struct CacheContents {
    std::vector<SourceTelemetry> sources;  // seconds only when decoded with them
    std::vector<TelemetrySecond> merged;
};

class TelemetryCache {
  public:
    // The folder below the settings folder that holds the card caches.
    static std::string folderIn(const std::string& settingsFolder);
    // The cache file of a card (named by a hash of the card's full path).
    static std::string fileFor(const std::string& cacheFolder, const std::string& cardRoot);

    // The bytes of a cache file, and its contents read back from them: nullopt when they are
    // damaged or were written under another context. Each file's seconds are read only with
    // withSourceSeconds (they are needed only when some file changed).
    static std::string encode(const CacheContext& context,
                              const std::vector<SourceTelemetry>& sources,
                              const std::vector<TelemetrySecond>& merged);
    static std::optional<CacheContents> decode(std::string_view bytes, const CacheContext& context,
                                               bool withSourceSeconds);

    // Replaces the cache file (written beside and renamed) and keeps the folder from growing
    // without bound; false when it cannot be written.
    static bool save(const std::string& path, const CacheContext& context,
                     const std::vector<SourceTelemetry>& sources,
                     const std::vector<TelemetrySecond>& merged);
};

}  // namespace dl

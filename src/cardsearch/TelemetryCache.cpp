/*
 * Turns a card's per-file telemetry and its merged per-second summaries into one byte string and
 * back, and keeps that string as a per-card cache file named by a hash of the card's path. encode
 * writes a header (magic bytes, format version, the context's map type and time zone), then the
 * merged seconds, then each file's entry through encodeSource. decode reads the same fields in the
 * same order and drops the whole cache on a wrong header, another context, an out-of-range field,
 * a failed read or bytes left over. save creates the folder, writes the file atomically and then
 * prunes the folder to the newest caches, so encoder and decoder must change their field order
 * together.
 */
#include "cardsearch/TelemetryCache.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>

#include "cardsearch/SecondsCoding.h"
#include "platform/FileSearch.h"
#include "platform/ProfileFile.h"
#include "platform/SystemTime.h"
#include "platform/UserFolders.h"

namespace dl {
namespace {

constexpr char kMagic[8] = {'D', 'L', 'T', 'E', 'L', 'E', 'M', '\n'};
constexpr uint32_t kFormatVersion = 1;
// The stored size of one coverage span, two 64-bit ends as encodeSource writes them, passed to
// count as the size of each item.
constexpr size_t kSpanBytes = 16;
// A file's entry without its stretches and seconds: four bytes, two text lengths, two
// stamps, two counts.
constexpr size_t kMinSourceBytes = 4 + 2 * 4 + 2 * 16 + 2 * 4;
// How many cache files pruneOldCaches leaves in the folder; with 20 caches present, the 4 with the
// oldest time of change are removed.
constexpr size_t kKeptCaches = 16;

// Size then time of change, each as 64 bits; readStamp reads them back in this same order.
void writeStamp(ByteSink& out, const FileStamp& stamp) {
    out.i64(stamp.sizeBytes);
    out.i64(stamp.modifiedNs);
}

FileStamp readStamp(ByteSource& in) {
    FileStamp stamp;
    stamp.sizeBytes = in.i64();
    stamp.modifiedNs = in.i64();
    return stamp;
}

// Writes one file's entry in the order decodeSource reads it: kind, channel as a signed byte so
// that -1 survives, event flag, state, both relative paths, both stamps, then the span count and
// spans, then the second count and seconds.
void encodeSource(ByteSink& out, const SourceTelemetry& source) {
    out.u8(uint8_t(source.file.kind));
    out.u8(uint8_t(int8_t(source.file.channel)));
    out.u8(source.file.event ? 1 : 0);
    out.u8(uint8_t(source.state));
    out.text(source.file.relativePath);
    out.text(source.file.indexRelativePath);
    writeStamp(out, source.dataStamp);
    writeStamp(out, source.indexStamp);
    out.u32(uint32_t(source.spans.size()));
    for (const CoverageSpan& span : source.spans) {
        out.i64(span.beginMs);
        out.i64(span.endMs);
    }
    out.u32(uint32_t(source.seconds.size()));
    for (const TelemetrySecond& second : source.seconds)
        writeSecond(out, second);
}

// Out-of-range kind, channel, event or state bytes are refused before they become enums. Without
// withSeconds the seconds are skipped by their fixed size, so the reader still lands on the next
// entry; any failed read turns the entry into nullopt.
std::optional<SourceTelemetry> decodeSource(ByteSource& in, bool withSeconds) {
    SourceTelemetry source;
    uint8_t kind = in.u8();
    int channel = int8_t(in.u8());
    uint8_t event = in.u8();
    uint8_t state = in.u8();
    if (kind < 1 || kind > 3 || channel < -1 || channel > 2 || event > 1 || state > 2)
        return std::nullopt;
    source.file.kind = SourceKind(kind);
    source.file.channel = channel;
    source.file.event = event != 0;
    source.state = SourceState(state);
    source.file.relativePath = in.text();
    source.file.indexRelativePath = in.text();
    source.dataStamp = readStamp(in);
    source.indexStamp = readStamp(in);
    source.spans.resize(in.count(kSpanBytes));
    for (CoverageSpan& span : source.spans) {
        span.beginMs = in.i64();
        span.endMs = in.i64();
    }
    uint32_t seconds = in.count(kSecondBytes);
    if (withSeconds) {
        source.seconds.resize(seconds);
        for (TelemetrySecond& second : source.seconds)
            second = readSecond(in);
    } else {
        // Widened to size_t before multiplying, so a large stored count cannot wrap around in 32
        // bits.
        in.skip(size_t(seconds) * kSecondBytes);
    }
    if (in.failed()) return std::nullopt;
    return source;
}

// FNV-1a: a stable name for a card's cache file.
uint64_t hashOf(const std::string& text) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (char c : text) {
        hash ^= uint8_t(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// Keeps the most recently written caches; older ones go.
void pruneOldCaches(const std::string& folder) {
    // Plain directory reads: a cache folder that cannot be listed is simply not pruned.
    std::vector<std::pair<long long, std::string>> caches;
    // Only regular files matching *.cache are counted; an entry whose status cannot be read is
    // left alone.
    for (const std::string& path : findEntries(folder, "*.cache", EntryKind::File))
        if (auto status = regularFileStatus(path)) caches.emplace_back(status->modifiedNs, path);
    if (caches.size() <= kKeptCaches) return;
    // Newest first, so every entry from index kKeptCaches on is among the oldest and is removed; a
    // removal that fails is ignored.
    std::sort(caches.begin(), caches.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t i = kKeptCaches; i < caches.size(); ++i)
        std::remove(caches[i].second.c_str());
}

}  // namespace

// The time-zone key is TZ (empty when unset) followed by the local UTC offset in minutes at two
// fixed moments, each after a '|'; decode reuses a cache only when this whole string matches.
CacheContext CacheContext::current(int mapType) {
    CacheContext context;
    context.mapType = mapType;
    const char* tz = std::getenv("TZ");
    context.timeZone = tz ? tz : "";
    // Offsets in winter and summer tell zones apart even when TZ is not set.
    for (std::time_t at : {std::time_t(1326585600), std::time_t(1342310400)})
        context.timeZone += "|" + std::to_string(localUtcOffsetMinutes(at));
    return context;
}

std::string TelemetryCache::folderIn(const std::string& settingsFolder) {
    return joinPath(settingsFolder, "cardsearch");
}

// Hashes the weakly canonical path so that different spellings of one folder share a cache, and
// hashes the path as given when that fails. The name is "card-" plus the 64-bit hash as 16 hex
// digits, which fits the 40-byte buffer.
std::string TelemetryCache::fileFor(const std::string& cacheFolder, const std::string& cardRoot) {
    std::error_code error;
    std::filesystem::path full = std::filesystem::weakly_canonical(cardRoot, error);
    std::string key = error ? cardRoot : full.string();
    char name[40];
    std::snprintf(name, sizeof name, "card-%016llx.cache",
                  static_cast<unsigned long long>(hashOf(key)));
    return joinPath(cacheFolder, name);
}

// The header comes first so that decode can reject a foreign cache before it reads any seconds;
// the merged seconds come before the file entries.
std::string TelemetryCache::encode(const CacheContext& context,
                                   const std::vector<SourceTelemetry>& sources,
                                   const std::vector<TelemetrySecond>& merged) {
    ByteSink out;
    for (char c : kMagic)
        out.u8(uint8_t(c));
    out.u32(kFormatVersion);
    out.u32(uint32_t(context.mapType));
    out.text(context.timeZone);
    out.u32(uint32_t(merged.size()));
    for (const TelemetrySecond& second : merged)
        writeSecond(out, second);
    out.u32(uint32_t(sources.size()));
    for (const SourceTelemetry& source : sources)
        encodeSource(out, source);
    return out.take();
}

std::optional<CacheContents> TelemetryCache::decode(std::string_view bytes,
                                                    const CacheContext& context,
                                                    bool withSourceSeconds) {
    ByteSource in(bytes);
    if (!in.expect(std::string_view(kMagic, sizeof kMagic)) || in.u32() != kFormatVersion)
        return std::nullopt;
    CacheContext stored;
    stored.mapType = int(in.u32());
    stored.timeZone = in.text();
    // A cache written under another map type or time zone is dropped whole, because its local
    // times were computed under other rules.
    if (in.failed() || !(stored == context)) return std::nullopt;
    CacheContents contents;
    contents.merged.resize(in.count(kSecondBytes));
    for (TelemetrySecond& second : contents.merged)
        second = readSecond(in);
    // Entries vary in length, so their count is read with the smallest possible entry,
    // kMinSourceBytes, as the size of each item.
    uint32_t count = in.count(kMinSourceBytes);
    contents.sources.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        std::optional<SourceTelemetry> source = decodeSource(in, withSourceSeconds);
        if (!source) return std::nullopt;
        contents.sources.push_back(std::move(*source));
    }
    // Bytes left after the last entry mean the data does not match this layout, so the cache is
    // rejected like a damaged one.
    if (in.failed() || in.remaining() != 0) return std::nullopt;
    return contents;
}

// Pruning runs only after a successful write, so the file just written carries the newest time of
// change and stays among those kept.
bool TelemetryCache::save(const std::string& path, const CacheContext& context,
                          const std::vector<SourceTelemetry>& sources,
                          const std::vector<TelemetrySecond>& merged) {
    std::string folder = parentFolderOf(path);
    if (!makeFolders(folder)) return false;
    if (!writeFileAtomically(path, encode(context, sources, merged))) return false;
    pruneOldCaches(folder);
    return true;
}

}  // namespace dl

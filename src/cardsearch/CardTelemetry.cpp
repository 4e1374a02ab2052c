/*
 * Builds a card's telemetry from its listed sources, using the cache when it can. If every cached
 * file matches the listing in order, path and stamps, the whole cache is taken, merged seconds
 * included. Otherwise the cache is decoded again, unchanged files are reused by path, and the rest
 * are read on several threads; all seconds are then merged again and the cache is saved. Finally
 * the coverage spans of video and logs are sorted, so entryAt can choose the best-ranked source
 * that covers a moment.
 */
#include "cardsearch/CardTelemetry.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <unordered_map>

#include "formats/EntryName.h"
#include "platform/FileSearch.h"
#include "platform/MappedFile.h"

namespace dl {
namespace {

// A lone "/" is kept: "/media/card//" gives "/media/card".
std::string withoutTrailingSlashes(std::string root) {
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    return root;
}

// The data file's stamp matters when the data file was read: for logs, and for pairs whose
// index could not be used. A pair read through its index is described by the index alone.
bool isUpToDate(const SourceTelemetry& cached, const ListedSource& listed,
                const std::function<FileStamp()>& dataStamp) {
    // Kind, channel, event and index path must match; callers compare the relative path
    // themselves.
    const SourceFile& file = listed.file;
    if (cached.file.kind != file.kind || cached.file.channel != file.channel ||
        cached.file.event != file.event || cached.file.indexRelativePath != file.indexRelativePath)
        return false;
    // Video and audio must have an unchanged index stamp, and a Good pair is accepted on that
    // alone. Logs, and pairs that are not Good, also compare the data stamp, so the data file is
    // stat'ed only in that case.
    if (file.kind != SourceKind::Log) {
        if (!(cached.indexStamp == listed.index)) return false;
        if (cached.state == SourceState::Good) return true;
    }
    return cached.dataStamp == dataStamp();
}

// Reads the sources at the given positions on `threads` threads, the calling thread being
// one of them: it alone reports progress, as the host expects calls from one thread.
bool readAll(const std::string& root, int mapType, int threads,
             const std::vector<size_t>& positions, std::vector<SourceTelemetry>& sources,
             WorkerHost& host, int alreadyDone) {
    std::atomic<size_t> next{0};
    std::atomic<int> done{0};
    auto work = [&](bool reporting) {
        for (;;) {
            // Cancel is checked before each file, so a file already being read is finished first.
            if (host.cancelRequested()) return;
            size_t i = next.fetch_add(1);
            if (i >= positions.size()) return;
            SourceTelemetry& slot = sources[positions[i]];
            // Only state, spans and seconds are replaced; the file and stamps that takeUnchanged
            // set in the slot stay.
            SourceTelemetry read = readSource(root, slot.file, mapType);
            slot.state = read.state;
            slot.spans = std::move(read.spans);
            slot.seconds = std::move(read.seconds);
            int count = done.fetch_add(1) + 1;
            if (reporting) host.setProgressPos(alreadyDone + count);
        }
    };
    std::vector<std::thread> helpers;
    int helperCount = std::clamp(threads, 1, 8) - 1;
    // Starts at most positions.size() - 1 helpers, so a single file to read starts none.
    for (int i = 0; i < helperCount && size_t(i + 1) < positions.size(); ++i)
        helpers.emplace_back(work, false);
    work(true);
    for (std::thread& helper : helpers)
        helper.join();
    // Reported again after the joins, to count files that helpers finished after the caller's last
    // report.
    host.setProgressPos(alreadyDone + done.load());
    // False whenever cancel was raised, even if every file was read.
    return !host.cancelRequested();
}

// Lower is preferred: events, then normal recordings (by camera), then logs.
int coverRank(const SourceFile& file) {
    // Event channel 0 ranks 0 and channel 2 ranks 2, normal channel 0 ranks 10, and logs rank 100.
    if (file.kind == SourceKind::Log) return 100;
    return (file.event ? 0 : 10) + file.channel;
}

}  // namespace

std::optional<CardTelemetry> CardTelemetry::read(const std::string& cardRoot,
                                                 const CardTelemetryOptions& options,
                                                 WorkerHost& host) {
    CardTelemetry card;
    card.root_ = withoutTrailingSlashes(cardRoot);
    std::vector<ListedSource> files = listCardSources(card.root_, options.threads);
    card.stats_.sources = int(files.size());
    host.setProgressRange(0, int(files.size()));
    host.setProgressPos(0);

    CacheContext context = CacheContext::current(options.mapType);
    MappedFile cacheFile;
    if (!options.cacheFolder.empty()) {
        // The cache file is named from the root and opened only when it exists as a regular file.
        card.stats_.cacheFile = TelemetryCache::fileFor(options.cacheFolder, card.root_);
        if (isRegularFile(card.stats_.cacheFile)) cacheFile.open(card.stats_.cacheFile);
    }
    // This view points into the mapping and is valid only until cacheFile.close(), so both decodes
    // must happen before that.
    std::string_view cacheBytes(reinterpret_cast<const char*>(cacheFile.data()), cacheFile.size());
    std::optional<CacheContents> cached;
    if (cacheFile.isOpen()) cached = TelemetryCache::decode(cacheBytes, context, false);
    if (cached && card.takeWholeCache(files, *cached)) {
        host.setProgressPos(int(files.size()));
        card.indexCoverage();
        return card;
    }
    // Something changed: the unchanged files come from the cache with their seconds, the
    // others are read, and everything is merged again.
    if (cached) cached = TelemetryCache::decode(cacheBytes, context, true);
    cacheFile.close();
    // The returned positions index sources_, where each file still to be read already has a slot.
    std::vector<size_t> toRead = card.takeUnchanged(files, cached);
    // On cancel, nullopt is returned and the cache is left unwritten.
    if (!readAll(card.root_, options.mapType, options.threads, toRead, card.sources_, host,
                 card.stats_.fromCache))
        return std::nullopt;
    std::vector<std::span<const TelemetrySecond>> lists;
    for (const SourceTelemetry& source : card.sources_)
        lists.emplace_back(source.seconds);
    card.seconds_ = mergeSeconds(lists);
    if (!card.stats_.cacheFile.empty())
        card.stats_.cacheSaved =
            TelemetryCache::save(card.stats_.cacheFile, context, card.sources_, card.seconds_);
    card.indexCoverage();
    return card;
}

bool CardTelemetry::takeWholeCache(const std::vector<ListedSource>& files, CacheContents& cached) {
    // The count and the path at every position must match; any difference sends the caller to the
    // per-file path.
    if (cached.sources.size() != files.size()) return false;
    for (size_t i = 0; i < files.size(); ++i) {
        const SourceTelemetry& entry = cached.sources[i];
        if (entry.file.relativePath != files[i].file.relativePath) return false;
        auto dataStamp = [&] { return fileStampOf(joinPath(root_, files[i].file.relativePath)); };
        if (!isUpToDate(entry, files[i], dataStamp)) return false;
    }
    // Moves out of cached, so cached cannot be used for anything after a success.
    sources_ = std::move(cached.sources);
    seconds_ = std::move(cached.merged);
    stats_.fromCache = int(sources_.size());
    return true;
}

std::vector<size_t> CardTelemetry::takeUnchanged(std::vector<ListedSource>& files,
                                                 std::optional<CacheContents>& cached) {
    // Cached files are found by relative path, so a file may sit at a different position than
    // before.
    std::unordered_map<std::string_view, size_t> cachedByPath;
    if (cached)
        for (size_t i = 0; i < cached->sources.size(); ++i)
            cachedByPath.emplace(cached->sources[i].file.relativePath, i);
    std::vector<size_t> toRead;
    sources_.reserve(files.size());
    for (ListedSource& listed : files) {
        std::optional<FileStamp> data;
        // The data file is stat'ed at most once per file, and the result is shared by isUpToDate
        // and the pending entry.
        auto dataStamp = [&] {
            if (!data) data = fileStampOf(joinPath(root_, listed.file.relativePath));
            return *data;
        };
        auto found = cachedByPath.find(listed.file.relativePath);
        if (found != cachedByPath.end() &&
            isUpToDate(cached->sources[found->second], listed, dataStamp)) {
            sources_.push_back(std::move(cached->sources[found->second]));
            stats_.fromCache++;
            continue;
        }
        toRead.push_back(sources_.size());
        SourceTelemetry pending;
        // Stamps taken now, before the read, are what the saved cache will later be compared
        // against.
        pending.dataStamp = dataStamp();
        pending.indexStamp = listed.index;
        pending.file = std::move(listed.file);
        sources_.push_back(std::move(pending));
    }
    return toRead;
}

void CardTelemetry::indexCoverage() {
    for (int i = 0; i < int(sources_.size()); ++i) {
        // Audio is skipped, so an audio file never covers a moment.
        if (sources_[size_t(i)].file.kind == SourceKind::Audio) continue;
        for (const CoverageSpan& span : sources_[size_t(i)].spans)
            cover_.push_back({span.beginMs, span.endMs, i});
    }
    // Sorted by begin, with coverEndMax_ holding the running maximum of the ends: ends 5, 20, 8
    // give 5, 20, 20. This lets entryAt stop walking back once no earlier stretch can reach the
    // moment.
    std::sort(cover_.begin(), cover_.end(),
              [](const CoverEntry& a, const CoverEntry& b) { return a.beginMs < b.beginMs; });
    coverEndMax_.reserve(cover_.size());
    for (const CoverEntry& entry : cover_)
        coverEndMax_.push_back(coverEndMax_.empty() ? entry.endMs
                                                    : std::max(coverEndMax_.back(), entry.endMs));
}

std::optional<CoveringEntry> CardTelemetry::entryAt(int64_t timeMs) const {
    const SourceTelemetry* best = nullptr;
    // Every entry before this position begins at or before timeMs.
    auto after =
        std::upper_bound(cover_.begin(), cover_.end(), timeMs,
                         [](int64_t t, const CoverEntry& entry) { return t < entry.beginMs; });
    // Walk back over the stretches that begin before the moment while any could still reach it.
    for (size_t i = size_t(after - cover_.begin()); i-- > 0 && coverEndMax_[i] >= timeMs;) {
        // This stretch began earlier but ended before the moment.
        if (cover_[i].endMs < timeMs) continue;
        const SourceTelemetry& source = sources_[size_t(cover_[i].source)];
        // Strictly lower rank, so among equal ranks the first one found while walking back (the
        // latest begin) is kept.
        if (!best || coverRank(source.file) < coverRank(best->file)) best = &source;
    }
    if (!best) return std::nullopt;
    return entryOf(*best);
}

CoveringEntry CardTelemetry::entryOf(const SourceTelemetry& source) const {
    CoveringEntry entry;
    entry.kind = source.file.kind;
    entry.event = source.file.event;
    entry.channel = source.file.channel;
    entry.path = pathOf(source);
    entry.number = GetEntryNumber(entry.path);
    return entry;
}

std::string CardTelemetry::pathOf(const SourceTelemetry& source) const {
    return joinPath(root_, source.file.relativePath);
}

}  // namespace dl

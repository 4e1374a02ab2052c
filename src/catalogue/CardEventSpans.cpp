/*
 * Collects the time spans of the event recordings in a card's three channel event folders, tags
 * each span with its event code, and answers which event kind covers a given recorder moment.
 * cardEventSpans builds a list sorted by start, and eventKindCovering scans that list, comparing
 * whole seconds. cardRootOfLog turns a log path into the card root that cardEventSpans expects.
 */
#include "catalogue/CardEventSpans.h"

#include <algorithm>

#include "catalogue/CardFolder.h"
#include "catalogue/EntryInfo.h"
#include "formats/CInfoVdxFile.h"
#include "formats/LogClock.h"
#include "platform/FileSearch.h"
#include "platform/TextCodec.h"

namespace dl {

namespace {

// Rounds toward negative infinity, not toward zero, so readings before the epoch fall in the right
// second: -1500 ms gives -1 - 1 = -2, where plain division would give -1.
int64_t floorSecond(int64_t ms) {
    return ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
}

}  // namespace

std::vector<EventSpan> cardEventSpans(const std::string& cardRoot) {
    std::vector<EventSpan> spans;
    for (const char* channel : {"ch1/event", "ch2/event", "ch3/event"}) {
        std::optional<std::string> folder = cardFolder(cardRoot, channel);
        if (!folder) continue;
        for (const std::string& data : FolderListing(*folder).filesWithExtension(".vdd")) {
            CInfoVdxFile index;
            // A recording whose index cannot be loaded, or that holds no frames, has no first or
            // last time to read, so it gives no span.
            if (!index.Load(data, 0) || index.frameCount() == 0) continue;
            const uint8_t kind = GetEventCode(data);
            // Code 0 is what eventKindCovering returns for no coverage, so a recording with that
            // code adds no span.
            if (kind == 0) continue;
            spans.push_back(
                {fieldsAsUtcMs(index.GetFirstTime()), fieldsAsUtcMs(index.GetLastTime()), kind});
        }
    }
    // Spans from all channels are sorted together by start. eventKindCovering returns the first
    // span that covers a second, so where spans overlap, the earliest-starting one wins.
    std::sort(spans.begin(), spans.end(),
              [](const EventSpan& a, const EventSpan& b) { return a.beginMs < b.beginMs; });
    return spans;
}

std::optional<std::string> cardRootOfLog(const std::string& logPath) {
    const std::string folder = parentFolderOf(logPath);
    // The log's parent folder must be named log in any case, so "CARD/Log/a.log" gives CARD, but
    // only when CARD also holds the recorder folders.
    if (toLowerAscii(fileNameOf(folder)) != "log") return std::nullopt;
    const std::string root = parentFolderOf(folder);
    if (root.empty() || !hasRecorderFolders(root)) return std::nullopt;
    return root;
}

uint8_t eventKindCovering(const std::vector<EventSpan>& spans, int64_t recorderMs) {
    // The moment and both ends of each span are cut to whole seconds, so a reading of 10999 ms is
    // covered by a span that ends at 10000 ms.
    const int64_t second = floorSecond(recorderMs);
    for (const EventSpan& span : spans)
        if (floorSecond(span.beginMs) <= second && second <= floorSecond(span.endMs))
            return span.kind;
    return 0;
}

}  // namespace dl

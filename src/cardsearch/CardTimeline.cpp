/*
 * Builds a card's coverage timeline from its sources and per-second telemetry. buildTimeline first
 * adds each source's spans to the camera or sound row that rowOf picks, then folds the GPS seconds
 * into runs with and without a fix. It then sorts every row by start time and takes the card's
 * range from the segments of all rows. Last, it lists each row's gaps inside that range. segmentAt
 * depends on that sort, because it stops at the first segment that begins after the moment.
 */
#include "cardsearch/CardTimeline.h"

#include <algorithm>

#include "formats/EntryName.h"

namespace dl {
namespace {

// Camera rows are numbered like channels 0..2, so the channel converts directly. Logs, and videos
// with any other channel, get no row and add no segments.
std::optional<TimelineRow> rowOf(const SourceFile& file) {
    if (file.kind == SourceKind::Video && file.channel >= 0 && file.channel <= 2)
        return TimelineRow(file.channel);
    if (file.kind == SourceKind::Audio) return TimelineRow::Sound;
    return std::nullopt;
}

void addSourceSegments(const CardTelemetry& card, int index, CardTimeline& timeline) {
    const SourceTelemetry& source = card.sources()[size_t(index)];
    std::optional<TimelineRow> row = rowOf(source.file);
    if (!row) return;
    // The event folder marks every span of the file as Event.
    SegmentKind kind = source.file.event ? SegmentKind::Event : SegmentKind::Normal;
    std::vector<TimelineSegment>& segments = timeline.rows[size_t(*row)];
    if (source.spans.empty()) {
        // Nothing readable: marked at the time its name gives.
        int64_t nameMs = GetFileStartTime(source.file.relativePath) * 1000;
        // A name that gives no positive time adds nothing; otherwise the mark is a zero-length
        // segment.
        if (nameMs > 0) segments.push_back({nameMs, nameMs, kind, source.state, index});
        return;
    }
    // Spans of different sources interleave here; buildTimeline sorts each row afterwards.
    for (const CoverageSpan& span : source.spans)
        segments.push_back({span.beginMs, span.endMs, kind, source.state, index});
}

// Stretches of seconds with and without a fix; a second that had both counts as a fix.
void addGpsSegments(const CardTelemetry& card, CardTimeline& timeline) {
    std::vector<TimelineSegment>& segments = timeline.rows[size_t(TimelineRow::Gps)];
    for (const TelemetrySecond& second : card.seconds()) {
        // Seconds with neither flag are skipped without ending a run. A later second of the same
        // kind still joins when its start lies close enough to the run's end.
        if (!second.has(TelemetrySecond::kHasFix) && !second.has(TelemetrySecond::kHasNoFix))
            continue;
        SegmentKind kind =
            second.has(TelemetrySecond::kHasFix) ? SegmentKind::GpsFix : SegmentKind::GpsLost;
        int64_t beginMs = second.second * 1000, endMs = beginMs + 999;
        // With kTimelineGapMs of 2000, a fix run ending at 10999 takes a fix second at 12 (12000 -
        // 10999 = 1001) but not one at 14 (3001).
        if (!segments.empty() && segments.back().kind == kind &&
            beginMs - segments.back().endMs <= kTimelineGapMs) {
            segments.back().endMs = endMs;
            continue;
        }
        // GPS segments belong to no source (-1) and are always Good.
        segments.push_back({beginMs, endMs, kind, SourceState::Good, -1});
    }
}

void sortSegments(std::vector<TimelineSegment>& segments) {
    // The stable sort keeps segments with equal starts in the order they were added: by source
    // index, then span order.
    std::stable_sort(
        segments.begin(), segments.end(),
        [](const TimelineSegment& a, const TimelineSegment& b) { return a.beginMs < b.beginMs; });
}

std::vector<TimelineGap> gapsIn(const std::vector<TimelineSegment>& segments, int64_t beginMs,
                                int64_t endMs) {
    std::vector<TimelineGap> gaps;
    // coveredTo is the furthest end seen so far, so a long segment also covers the shorter ones
    // that start inside it. In the range 0..10000, segments [0,3000] and [6000,9000] give the gap
    // 3000..6000; the last 1000 ms are no gap.
    int64_t coveredTo = beginMs;
    for (const TimelineSegment& segment : segments) {
        if (segment.beginMs - coveredTo > kTimelineGapMs)
            gaps.push_back({coveredTo, segment.beginMs});
        coveredTo = std::max(coveredTo, segment.endMs);
    }
    // A row with no segments gets a single gap over the whole range when that range is longer than
    // kTimelineGapMs.
    if (endMs - coveredTo > kTimelineGapMs) gaps.push_back({coveredTo, endMs});
    return gaps;
}

}  // namespace

const char* timelineRowName(TimelineRow row) {
    switch (row) {
        case TimelineRow::Front:
            return "front";
        case TimelineRow::Interior:
            return "interior";
        case TimelineRow::Rear:
            return "rear";
        case TimelineRow::Sound:
            return "sound";
        case TimelineRow::Gps:
            // Gps and any value outside the enum fall through to "gps".
            break;
    }
    return "gps";
}

std::string timelineRowTitle(TimelineRow row, const LanguageTable& texts) {
    if (row == TimelineRow::Sound) return texts.text("GUI", "TimelineSound", "Sound");
    if (row == TimelineRow::Gps) return texts.text("GUI", "TimelineGps", "GPS");
    // Camera rows take the channel's name, since their numbers are the channels.
    return channelName(int(row), texts);
}

const char* segmentKindName(SegmentKind kind) {
    switch (kind) {
        case SegmentKind::Normal:
            return "normal";
        case SegmentKind::Event:
            return "event";
        case SegmentKind::GpsFix:
            return "fix";
        case SegmentKind::GpsLost:
            break;
    }
    return "lost";
}

CardTimeline buildTimeline(const CardTelemetry& card) {
    CardTimeline timeline;
    for (int i = 0; i < int(card.sources().size()); ++i)
        addSourceSegments(card, i, timeline);
    addGpsSegments(card, timeline);
    // The range spans every row, GPS included. The first segment seen sets both ends, because
    // empty is still true.
    for (std::vector<TimelineSegment>& segments : timeline.rows) {
        sortSegments(segments);
        for (const TimelineSegment& segment : segments) {
            if (timeline.empty || segment.beginMs < timeline.beginMs)
                timeline.beginMs = segment.beginMs;
            if (timeline.empty || segment.endMs > timeline.endMs) timeline.endMs = segment.endMs;
            timeline.empty = false;
        }
    }
    // An empty card keeps the range 0..0 and has no gaps.
    if (timeline.empty) return timeline;
    for (size_t row = 0; row < timeline.rows.size(); ++row)
        timeline.gaps[row] = gapsIn(timeline.rows[row], timeline.beginMs, timeline.endMs);
    return timeline;
}

std::optional<TimelineSegment> segmentAt(const CardTimeline& timeline, TimelineRow row,
                                         int64_t timeMs) {
    std::optional<TimelineSegment> found;
    for (const TimelineSegment& segment : timeline.row(row)) {
        // Rows are in start order, so no later segment can begin at or before timeMs.
        if (segment.beginMs > timeMs) break;
        if (timeMs > segment.endMs) continue;
        // The first segment covering the moment wins, unless a later Event segment covers it too.
        // Among several Event segments, the first is kept.
        if (!found || (segment.kind == SegmentKind::Event && found->kind != SegmentKind::Event))
            found = segment;
    }
    return found;
}

}  // namespace dl

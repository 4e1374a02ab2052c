#pragma once
// The coverage timeline of a card: over the card's whole time range, one row per camera,
// one for the sound and one for the GPS. Camera and sound rows show each file's stretches
// as normal or event recordings, good, recovered (rebuilt from a damaged or missing index)
// or damaged (unreadable: a mark at the time in its name); the GPS row shows stretches with
// and without a fix. Gaps are the stretches of the card's range that a row does not cover.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/LanguageTable.h"
#include "cardsearch/CardTelemetry.h"

namespace dl {

enum class TimelineRow : uint8_t { Front = 0, Interior = 1, Rear = 2, Sound = 3, Gps = 4 };
inline constexpr int kTimelineRowCount = 5;

// "front", "interior", "rear", "sound", "gps".
const char* timelineRowName(TimelineRow row);
// The row's title as shown: the camera names, "Sound" and "GPS" from section "GUI".
std::string timelineRowTitle(TimelineRow row, const LanguageTable& texts);

enum class SegmentKind : uint8_t { Normal, Event, GpsFix, GpsLost };
// "normal", "event", "fix", "lost".
const char* segmentKindName(SegmentKind kind);

struct TimelineSegment {
    int64_t beginMs = 0;
    int64_t endMs = 0;
    SegmentKind kind = SegmentKind::Normal;
    SourceState state = SourceState::Good;
    int source = -1;  // index into the card's sources (-1 for the GPS row)
};

struct TimelineGap {
    int64_t beginMs = 0;
    int64_t endMs = 0;
};

struct CardTimeline {
    int64_t beginMs = 0;  // the card's range: the first and last covered moment
    int64_t endMs = 0;
    bool empty = true;
    std::array<std::vector<TimelineSegment>, kTimelineRowCount> rows;  // each in time order
    std::array<std::vector<TimelineGap>, kTimelineRowCount> gaps;

    const std::vector<TimelineSegment>& row(TimelineRow r) const { return rows[size_t(r)]; }
    const std::vector<TimelineGap>& gapsOf(TimelineRow r) const { return gaps[size_t(r)]; }
};

// Stretches closer than this are not a gap (frames of 20-second files follow each other
// with a frame's spacing).
inline constexpr int64_t kTimelineGapMs = kCoverageJoinMs;

CardTimeline buildTimeline(const CardTelemetry& card);

// The segment of a row at a moment (the event one where an event and a normal recording
// overlap); nullopt when the row has nothing there.
std::optional<TimelineSegment> segmentAt(const CardTimeline& timeline, TimelineRow row,
                                         int64_t timeMs);

}  // namespace dl

#pragma once
// The stretches of time the card's event recordings cover, with each one's event kind, for
// naming the event of a moment in an export. Times are recorder clock readings with their
// fields read as UTC (as LogClock.h keeps them), so they compare with log records and video
// frames whatever this computer's zone is. Reading changes nothing on the card.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dl {

struct EventSpan {
    int64_t beginMs = 0;  // the first frame's recorder reading
    int64_t endMs = 0;    // the last frame's
    uint8_t kind = 0;     // the recording's event code (as its list row shows it)
};

// The event recordings of every camera below the card root, in time order.
std::vector<EventSpan> cardEventSpans(const std::string& cardRoot);

// The card that holds a log ("CARD/log/NAME.log"); none when the log sits elsewhere.
std::optional<std::string> cardRootOfLog(const std::string& logPath);

// The event kind of the recording that covers the whole second of a recorder reading
// (fields as UTC); 0 when no event recording covers it.
uint8_t eventKindCovering(const std::vector<EventSpan>& spans, int64_t recorderMs);

}  // namespace dl

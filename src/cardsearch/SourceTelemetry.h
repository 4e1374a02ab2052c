#pragma once
// What one file of a card contributes to the card-wide search and timeline: the stretches
// of time it covers, how well it could be read, and its telemetry per second. A video
// pair (one camera of one recording), an audio pair or a GPS/sensor log is one source.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cardsearch/TelemetrySecond.h"

namespace dl {

struct LogClock;

enum class SourceKind : uint8_t { Video = 1, Audio = 2, Log = 3 };

// How a source could be read.
enum class SourceState : uint8_t {
    Good = 0,       // through its index
    Recovered = 1,  // its index was damaged or missing; frames rebuilt from what was left
    Damaged = 2,    // nothing could be read
};

const char* sourceStateName(SourceState state);

// Where a source sits on the card.
struct SourceFile {
    SourceKind kind = SourceKind::Video;
    int channel = -1;               // video: 0..2
    bool event = false;             // video and audio: the event folder
    std::string relativePath;       // data file or log, relative to the card root
    std::string indexRelativePath;  // video and audio: the index file ("" for logs)
};

// A file's size and time of change; size -1 when the file is missing.
struct FileStamp {
    int64_t sizeBytes = -1;
    int64_t modifiedNs = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

FileStamp fileStampOf(const std::string& path);

// A stretch of time with recorded material, in play milliseconds.
struct CoverageSpan {
    int64_t beginMs = 0;
    int64_t endMs = 0;
};

// Samples further apart than this belong to separate stretches.
inline constexpr int64_t kCoverageJoinMs = 2000;

struct SourceTelemetry {
    SourceFile file;
    FileStamp dataStamp;
    FileStamp indexStamp;
    SourceState state = SourceState::Damaged;
    std::vector<CoverageSpan> spans;       // in time order
    std::vector<TelemetrySecond> seconds;  // video and logs; in time order
};

// The stretches covered by sample times (any order); each sample lasts durationMs.
std::vector<CoverageSpan> coverageOf(std::vector<int64_t> timesMs, int64_t durationMs = 0);

// Reads one source below the card root. mapType is the viewer's MapType setting (it decides
// which positions count as a GPS fix). Damaged files give a Damaged source, never an error.
// The file stamps are left to the caller, who took them before reading.
SourceTelemetry readSource(const std::string& root, const SourceFile& file, int mapType);

// readSource from the bytes of the source's first file, already read by the caller: the
// index of a video or audio pair, or the log itself (whose clock check goes to clock when
// given). A caller that hashes those bytes reads each file once.
SourceTelemetry readSourceBytes(const std::string& root, const SourceFile& file,
                                std::string_view bytes, int mapType, LogClock* clock = nullptr);

}  // namespace dl

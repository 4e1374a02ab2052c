/*
 * Reads one card file (a video pair, an audio pair or a log) through its format loader and turns
 * its frames or records into a SourceTelemetry. The result holds a read state, the covered spans
 * and, for video and logs, per-second summaries. readSource loads from disk and readSourceBytes
 * from bytes the caller already holds. Both pass the loaded object to the same takeVideo,
 * takeAudio or takeLog. Recorder time stamps go through LocalMinuteClock, while log record times
 * are used as they stand.
 */
#include "cardsearch/SourceTelemetry.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "formats/CInfoAdxFile.h"
#include "formats/CInfoLogFile.h"
#include "formats/CInfoVdxFile.h"
#include "formats/LogClock.h"
#include "platform/FileSearch.h"
#include "platform/SystemTime.h"
#include "platform/WorkerHost.h"

namespace dl {
namespace {

constexpr int kAudioBytesPerMs = 8;  // 8 kHz, one byte per sample

// Local play milliseconds of recorder time stamps, converting each minute only once: the
// frames of a file share their minutes, and a full local-time conversion per frame would
// cost more than reading the frame.
class LocalMinuteClock {
  public:
    std::optional<int64_t> millisOf(const SYSTEMTIME& time) {
        // A year before 1970 gives no time, and the caller drops that frame.
        if (time.wYear < 1970) return std::nullopt;
        // The multipliers exceed every month, day, hour and minute value, so each minute gets its
        // own key. The initial -1 makes the first call convert.
        int64_t key =
            ((((int64_t(time.wYear) * 13 + time.wMonth) * 32 + time.wDay) * 24 + time.wHour) * 60) +
            time.wMinute;
        if (key != minuteKey_) {
            SYSTEMTIME minute = time;
            minute.wSecond = 0;
            minute.wMilliseconds = 0;
            minuteSeconds_ = localSecondsFromSystemTime(minute);
            minuteKey_ = key;
        }
        // A failed conversion stays cached for its minute, so every frame in that minute is
        // dropped without retrying.
        if (!minuteSeconds_) return std::nullopt;
        // With the minute at 1000 local seconds, 12 s 345 ms gives 1012345 ms.
        return (*minuteSeconds_ + time.wSecond) * 1000 + time.wMilliseconds;
    }

  private:
    int64_t minuteKey_ = -1;
    std::optional<int64_t> minuteSeconds_;
};

int16_t milliG(float g) {
    // Rounds to whole milli-g and clamps to int16_t range: 1.2345 g gives 1235, and 40 g gives
    // 32767.
    double value = std::round(double(g) * 1000);
    return int16_t(std::clamp(value, -32768.0, 32767.0));
}

SourceState stateOf(bool loaded, bool empty, LoadPath how) {
    // A file that failed to load or has no frames is Damaged whatever path was taken. Otherwise
    // the index path gives Good and any other path gives Recovered.
    if (!loaded || empty) return SourceState::Damaged;
    return how == LoadPath::Index ? SourceState::Good : SourceState::Recovered;
}

void takeVideo(const CInfoVdxFile& pair, bool loaded, SourceTelemetry& source) {
    source.state = stateOf(loaded, pair.frames().empty(), pair.loadPath());
    LocalMinuteClock clock;
    std::vector<TelemetrySample> samples;
    std::vector<int64_t> times;
    samples.reserve(pair.frames().size());
    times.reserve(pair.frames().size());
    for (const FRAMEINFOVIDEO& frame : pair.frames()) {
        std::optional<int64_t> timeMs = clock.millisOf(frame.time);
        // A frame without a usable time adds neither a sample nor coverage.
        if (!timeMs) continue;
        TelemetrySample sample;
        sample.timeMs = *timeMs;
        sample.accelXMilliG = milliG(frame.accelX);
        sample.accelYMilliG = milliG(frame.accelY);
        sample.hasSpeed = true;
        sample.speedKmh = float(frame.speed);
        sample.hasSignals = true;
        sample.signalBits = frame.carSignals;
        sample.gpsFix = frame.gpsValid != 0;
        // Position is set only with a fix.
        if (sample.gpsFix) {
            sample.latitude = frameLatitude(frame);
            sample.longitude = frameLongitude(frame);
        }
        samples.push_back(sample);
        times.push_back(*timeMs);
    }
    // Video frames count as instants, so a span ends at its last frame's time.
    source.spans = coverageOf(std::move(times));
    source.seconds = summariseSeconds(std::move(samples));
}

void takeAudio(const CInfoAdxFile& pair, bool loaded, SourceTelemetry& source) {
    source.state = stateOf(loaded, pair.frames().empty(), pair.loadPath());
    LocalMinuteClock clock;
    std::vector<int64_t> times;
    int64_t lastBlockMs = 0;
    for (const FRAMEINFOAUDIO& block : pair.frames()) {
        std::optional<int64_t> timeMs = clock.millisOf(block.time);
        if (!timeMs) continue;
        times.push_back(*timeMs);
        // Only the size of the last timed block is kept. Its duration is added to the end of the
        // last span: at 8 bytes per ms, 16000 bytes add 2000 ms.
        lastBlockMs = block.size / kAudioBytesPerMs;
    }
    source.spans = coverageOf(std::move(times));
    // Audio gives spans only, no seconds.
    if (!source.spans.empty()) source.spans.back().endMs += lastBlockMs;
}

void takeLog(const CInfoLogFile& log, bool loaded, SourceTelemetry& source) {
    // A log is either Good or Damaged, never Recovered.
    source.state = loaded && log.recordCount() > 0 ? SourceState::Good : SourceState::Damaged;
    std::vector<TelemetrySample> samples;
    std::vector<int64_t> times;
    for (const LogRecord& record : log.records()) {
        TelemetrySample sample;
        sample.timeMs = record.time;
        sample.accelXMilliG = milliG(record.accelX);
        sample.accelYMilliG = milliG(record.accelY);
        // The receiver's speed means nothing without a fix.
        sample.hasSpeed = record.valid != 0;
        sample.speedKmh = record.speed;
        sample.gpsFix = record.valid != 0;
        sample.latitude = record.latitude;
        sample.longitude = record.longitude;
        samples.push_back(sample);
        times.push_back(record.time);
    }
    // Each log record counts as lasting one second.
    source.spans = coverageOf(std::move(times), 1000);
    source.seconds = summariseSeconds(std::move(samples));
}

}  // namespace

const char* sourceStateName(SourceState state) {
    switch (state) {
        case SourceState::Good:
            return "good";
        case SourceState::Recovered:
            return "recovered";
        case SourceState::Damaged:
            break;
    }
    return "damaged";
}

FileStamp fileStampOf(const std::string& path) {
    std::optional<RegularFileStatus> status = regularFileStatus(path);
    // A missing path, or one that is not a regular file, gives the stamp with size -1.
    if (!status) return {};
    return {status->sizeBytes, status->modifiedNs};
}

std::vector<CoverageSpan> coverageOf(std::vector<int64_t> timesMs, int64_t durationMs) {
    // The sort works on the by-value copy. A time joins the current span when it lies within
    // kCoverageJoinMs of that span's end. With durationMs 1000, times 0, 1500 and 5000 give
    // [0,2500] and [5000,6000].
    std::sort(timesMs.begin(), timesMs.end());
    std::vector<CoverageSpan> spans;
    for (int64_t timeMs : timesMs) {
        if (!spans.empty() && timeMs - spans.back().endMs <= kCoverageJoinMs)
            spans.back().endMs = std::max(spans.back().endMs, timeMs + durationMs);
        else
            spans.push_back({timeMs, timeMs + durationMs});
    }
    return spans;
}

SourceTelemetry readSource(const std::string& root, const SourceFile& file, int mapType) {
    SourceTelemetry source;
    source.file = file;
    std::string path = joinPath(root, file.relativePath);
    // Only the log loader takes the worker host.
    NullWorkerHost host;
    switch (file.kind) {
        case SourceKind::Video: {
            CInfoVdxFile pair;
            takeVideo(pair, pair.Load(path, 0, mapType), source);
            break;
        }
        case SourceKind::Audio: {
            CInfoAdxFile pair;
            takeAudio(pair, pair.Load(path), source);
            break;
        }
        case SourceKind::Log: {
            CInfoLogFile log;
            takeLog(log, log.Load(path, host, mapType) == CInfoLogFile::kLoadDone, source);
            break;
        }
    }
    return source;
}

SourceTelemetry readSourceBytes(const std::string& root, const SourceFile& file,
                                std::string_view bytes, int mapType, LogClock* clock) {
    SourceTelemetry source;
    source.file = file;
    std::string path = joinPath(root, file.relativePath);
    NullWorkerHost host;
    switch (file.kind) {
        case SourceKind::Video: {
            CInfoVdxFile pair;
            takeVideo(pair, pair.LoadIndexBytes(path, bytes, 0, mapType), source);
            break;
        }
        case SourceKind::Audio: {
            CInfoAdxFile pair;
            takeAudio(pair, pair.LoadIndexBytes(path, bytes), source);
            break;
        }
        case SourceKind::Log: {
            CInfoLogFile log;
            bool loaded = log.LoadBytes(bytes, host, mapType) == CInfoLogFile::kLoadDone;
            takeLog(log, loaded, source);
            // The clock is filled only when the log loaded completely.
            if (clock && loaded) *clock = measureLogClock(log.records());
            break;
        }
    }
    return source;
}

}  // namespace dl

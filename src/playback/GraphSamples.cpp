/*
 * Builds the G-sensor graph's samples either from a drive's frames or from loaded log records. It
 * also turns one log record into a frame entry for the play clock. Drive samples come from every
 * channel, limited to the time span of the key channel's current file, and are sorted by time. Log
 * samples keep load order and record order.
 */
#include "playback/GraphSamples.h"

#include <algorithm>

#include "playback/CDriveRecInfo.h"

namespace dl {

namespace {

GSample sampleOf(const FRAMEINFOVIDEO& frame, int64_t timeMs, int channel) {
    GSample sample;
    sample.valid = 1;
    sample.x = frame.accelX;
    sample.y = frame.accelY;
    sample.z = frame.accelZ;
    sample.timeMs = timeMs;
    sample.kind = frame.frameType;
    // The channel index is narrowed to uint8_t.
    sample.channel = uint8_t(channel);
    return sample;
}

}  // namespace

std::vector<GSample> driveGraphSamples(const CDriveRecInfo& drive) {
    std::vector<GSample> samples;
    const CDriveRecChannel& key = drive.channel(drive.keyChannel());
    const int keyFile = key.currentFile();
    // A missing or empty current file on the key channel gives no samples at all.
    if (keyFile < 0 || keyFile >= key.fileCount() || key.file(keyFile).frameCount() == 0)
        return samples;
    // The span runs from the key file's first frame time to its last. Frames of any channel
    // outside it are skipped.
    const int64_t firstMs = key.frameMs(keyFile, 0);
    const int64_t lastMs = key.frameMs(keyFile, key.file(keyFile).frameCount() - 1);
    for (int c = 0; c < CDriveRecInfo::kChannels; ++c) {
        const CDriveRecChannel& channel = drive.channel(c);
        for (int f = 0; f < channel.fileCount(); ++f) {
            const std::vector<FRAMEINFOVIDEO>& frames = channel.file(f).frames();
            for (int i = 0; i < int(frames.size()); ++i) {
                const int64_t timeMs = channel.frameMs(f, i);
                // Both ends of the span are included.
                if (timeMs >= firstMs && timeMs <= lastMs)
                    samples.push_back(sampleOf(frames[size_t(i)], timeMs, c));
            }
        }
    }
    // The sort is stable, so samples with equal times stay in channel, file and frame order.
    std::stable_sort(samples.begin(), samples.end(),
                     [](const GSample& a, const GSample& b) { return a.timeMs < b.timeMs; });
    return samples;
}

std::vector<GSample> logGraphSamples(const std::vector<std::unique_ptr<CInfoLogFile>>& logs) {
    std::vector<GSample> samples;
    for (const auto& log : logs) {
        for (const LogRecord& record : log->records()) {
            GSample sample;
            sample.valid = 1;
            sample.x = record.accelX;
            sample.y = record.accelY;
            sample.z = record.accelZ;
            sample.timeMs = record.time;
            sample.kind = record.recordKind;
            // A record of any kind other than 0 is flagged.
            sample.flagged = record.recordKind != 0;
            samples.push_back(sample);
        }
    }
    return samples;
}

FRAMEINFOVIDEO positionOfLogRecord(const LogRecord& record) {
    FRAMEINFOVIDEO frame;
    // A time that cannot be converted becomes a zeroed SYSTEMTIME.
    frame.time = systemTimeFromLocalMillis(record.time).value_or(SYSTEMTIME{});
    frame.gpsValid = record.valid;
    setFramePosition(frame, record.latitude, record.longitude);
    // Speed is rounded to the nearest whole number and negatives go to 0: 12.6 becomes 13, and
    // -0.4 becomes 0.
    frame.speed = uint16_t(std::max(0.0f, record.speed + 0.5f));
    frame.accelX = record.accelX;
    frame.accelY = record.accelY;
    frame.accelZ = record.accelZ;
    return frame;
}

}  // namespace dl

/*
 * Builds the recorder's video and audio data/index files in memory from a plan, then writes each
 * file beside its final name and renames it in. Per frame, a sampler (the plan's own or the sample
 * drive) fills the frame fields. The writer then sets the time, frame type and resolution, encodes
 * the frame record, and records its offset and size in an index entry. The index is encoded only
 * after every record has been appended. Audio blocks hold 100 ms of A-law sound, either a
 * half-second beep or a time code. Every payload passes through breakRecordMarkers so that a
 * data-file scan only finds the real record starts.
 */
#include "samplecard/RecordingWriter.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/UserFolders.h"
#include "samplecard/SampleDrive.h"
#include "samplecard/SoundTimeCode.h"

namespace dl::samplecard {

namespace {

constexpr int kAudioBlockMs = 100;
constexpr int kSamplesPerSecond = 8000;

uint8_t frameTypeOf(const VideoPairPlan& pairPlan, int frameIndex) {
    // JPEG-coded plans give every frame type 1; otherwise, with interval 10, frames 0, 10, 20 are
    // key frames (2) and the rest predicted (3). An interval of 0 or less makes every frame a key
    // frame.
    if (pairPlan.codecKind == 1) return 1;
    int interval = pairPlan.keyFrameInterval > 0 ? pairPlan.keyFrameInterval : 1;
    return frameIndex % interval == 0 ? 2 : 3;
}

std::string pictureFor(const VideoPairPlan& pairPlan, const VideoFrameFields& frame,
                       int frameIndex) {
    PictureRequest request;
    request.channel = pairPlan.channel;
    request.frameIndex = frameIndex;
    request.keyFrame = frame.frameType != 3;
    request.codecKind = pairPlan.codecKind;
    request.time = frame.time;
    pictureSizeOfResolution(pairPlan.resolutionCode, request.width, request.height);
    // An empty PictureSource falls back to placeholderPicture.
    std::string picture =
        pairPlan.pictures ? pairPlan.pictures(request) : placeholderPicture(request);
    // A JPEG picture goes after the record's own FF D8 and comment segment.
    if (pairPlan.codecKind == 1 && picture.size() >= 2 && uint8_t(picture[0]) == 0xFF &&
        uint8_t(picture[1]) == 0xD8)
        picture.erase(0, 2);
    // Runs after the FF D8 strip, so a marker spanning the new start is still broken.
    breakRecordMarkers(picture);
    return picture;
}

// A sample of the time-coded sound: a click at every whole second, then a tone whose pitch
// tells the second (500 Hz + 100 Hz × (second modulo 10)) from 100 to 900 ms.
double timeCodedSample(int64_t sampleIndex) {
    constexpr double kPi = 3.14159265358979323846;
    // At 8000 samples per second, sample 108000 is second 13, 4000 samples (500 ms) in, which
    // falls in the tone part with the pitch for 13 % 10 = 3.
    const int64_t second = sampleIndex / kSamplesPerSecond;
    const int64_t within = sampleIndex % kSamplesPerSecond;
    // The click comes first in each second; the tone then stays silent until 100 ms and after 900
    // ms, so the click stands alone.
    if (within < kTimeCodeClickSamples) return kTimeCodeClickLevel;
    if (within < kSamplesPerSecond / 10 || within >= kSamplesPerSecond * 9 / 10) return 0.0;
    const double hz = timeCodePitchHz(int(second % 10));
    return 3000.0 * std::sin(2 * kPi * hz * double(within) / kSamplesPerSecond);
}

std::string audioBlockSamples(int64_t blockStartMs, int toneHz, bool timeCoded) {
    std::string samples(kAudioBlockBytes, '\0');
    constexpr double kPi = 3.14159265358979323846;
    for (size_t i = 0; i < kAudioBlockBytes; ++i) {
        double value = 0.0;
        if (timeCoded) {
            // blockStartMs × 8 turns milliseconds into the sample index, so consecutive blocks
            // continue one time code without a seam.
            value = timeCodedSample(blockStartMs * (kSamplesPerSecond / 1000) + int64_t(i));
        } else {
            int64_t sampleMs = blockStartMs + int64_t(i) * 1000 / kSamplesPerSecond;
            // The double modulo keeps the phase in 0..999 for negative times too; a block starting
            // at 1500 ms has sampleMs 1500 to 1599 and stays silent.
            bool beep = (sampleMs % 1000 + 1000) % 1000 < 500;
            double seconds = double(i) / kSamplesPerSecond + double(blockStartMs) / 1000.0;
            value = beep ? 2000.0 * std::sin(2 * kPi * toneHz * seconds) : 0.0;
        }
        // One A-law byte per sample, so the 800 bytes of a block cover 100 ms.
        samples[i] = char(alawFromLinear(int16_t(std::lround(value))));
    }
    breakRecordMarkers(samples);
    return samples;
}

// As the recorder writes an event recording: the first record names the event (the
// catalogue reads its kind there), the records before the trigger carry none, and the
// trigger record and every one after it carry it (the data-file scan takes the kind of
// the last record it indexes).
bool carriesEventKind(const VideoPairPlan& pairPlan, int frameIndex) {
    // Only called when triggerFrame is 0 or more; with triggerFrame 70, frames 0 and 70 to the end
    // carry the kind and frames 1 to 69 do not.
    return frameIndex == 0 || frameIndex >= pairPlan.triggerFrame;
}

}  // namespace

VideoFrameFields sampleFrameFields(const VideoPairPlan& pairPlan, const FrameMoment& moment) {
    RoutePoint point = sampleRoutePoint(moment.localMillis);
    Acceleration accel = sampleAcceleration(moment.localMillis);
    VideoFrameFields frame;
    if (pairPlan.triggerFrame >= 0) {
        // With triggerFrame 70 at 10 fps the trigger lies 7000 ms in, and the jolt gets the
        // frame's offset from it (negative before the trigger).
        int64_t triggerOffsetMs = int64_t(pairPlan.triggerFrame) * 1000 / pairPlan.framesPerSecond;
        // Bit 0 of the event kind adds the jolt; other kinds keep the plain vibration.
        if (pairPlan.eventKind & 1)
            accel = withJolt(accel, moment.millisSinceStart - triggerOffsetMs);
        frame.recPhase = moment.frameIndex < pairPlan.triggerFrame ? 2 : 3;
        frame.triggerKind = carriesEventKind(pairPlan, moment.frameIndex) ? pairPlan.eventKind : 0;
    }
    frame.accelX = accel.xMilliG;
    frame.accelY = accel.yMilliG;
    frame.accelZ = accel.zMilliG;
    frame.gpsValid = 1;
    frame.latitude = toNmeaDegreesMinutes(point.latitudeDeg);
    frame.longitude = toNmeaDegreesMinutes(point.longitudeDeg);
    frame.speed = uint16_t(std::lround(point.speedKmh));
    // Brake light for two seconds of every fifteen.
    frame.carSignals = (moment.localMillis / 1000) % 15 < 2 ? 1 : 0;
    return frame;
}

VideoPair buildVideoPair(const VideoPairPlan& pairPlan) {
    VideoPair pair;
    pair.trailer.fileAttr = pairPlan.fileAttr;
    pair.trailer.channelIndex = uint8_t(pairPlan.channel);
    pair.trailer.eventKind = pairPlan.eventKind;
    pair.trailer.formatVersion = pairPlan.formatVersion;
    pair.trailer.codecKind = pairPlan.codecKind;
    int64_t startMs = localMillisOf(pairPlan.start);
    // A rate of 0 or less is taken as one frame per second for the frame times.
    int fps = pairPlan.framesPerSecond > 0 ? pairPlan.framesPerSecond : 1;
    for (int i = 0; i < pairPlan.frameCount; ++i) {
        FrameMoment moment;
        moment.frameIndex = i;
        // Integer milliseconds: at 10 fps frame 7 is 700 ms in; at 3 fps frame 1 is 333 ms.
        moment.millisSinceStart = int64_t(i) * 1000 / fps;
        moment.localMillis = startMs + moment.millisSinceStart;
        VideoIndexEntry entry;
        entry.frame =
            pairPlan.sampler ? pairPlan.sampler(moment) : sampleFrameFields(pairPlan, moment);
        // These three fields overwrite whatever the sampler set, so a sampler cannot change the
        // time, type or resolution.
        entry.frame.time = localTimeAt(moment.localMillis);
        entry.frame.frameType = frameTypeOf(pairPlan, i);
        entry.frame.resolutionCode = pairPlan.resolutionCode;
        entry.magic = pairPlan.formatVersion == 2 ? kEntryMagicV2 : kEntryMagicV1;
        std::string record = encodeFrameRecord(entry.frame, pictureFor(pairPlan, entry.frame, i));
        // The offset is the data size before this record is appended, so the first record sits at
        // 0 and each next one follows the last without a gap.
        entry.offset = uint32_t(pair.data.size());
        entry.size = uint32_t(record.size());
        pair.data += record;
        pair.entries.push_back(entry);
    }
    pair.trailer.entryCount = uint32_t(pair.entries.size());
    // Encoded after the loop, so every entry carries its final offset and size.
    pair.index = encodeVideoIndex(pair.entries, pair.trailer);
    return pair;
}

uint8_t alawFromLinear(int16_t sample) {
    static constexpr int kSegmentEnds[8] = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
    // The sample is cut to 13 bits. Positive values use mask 0xD5 and negative ones 0x55 with the
    // one's complement taken, so 0 encodes to 0xD5 and -1 to 0x55.
    int value = sample >> 3;
    int mask = 0xD5;
    if (value < 0) {
        mask = 0x55;
        value = -value - 1;
    }
    int segment = 0;
    while (segment < 8 && value > kSegmentEnds[segment])
        ++segment;
    // Beyond the last segment the code clamps to the largest magnitude of its sign.
    if (segment >= 8) return uint8_t(0x7F ^ mask);
    int code = segment << 4;
    // Segments 0 and 1 share one step size, so both shift by 1; segment n above that shifts by n.
    code |= segment < 2 ? (value >> 1) & 0x0F : (value >> segment) & 0x0F;
    return uint8_t(code ^ mask);
}

std::string buildAudioBlocks(const SYSTEMTIME& start, int blockCount, int toneHz) {
    std::string data;
    int64_t startMs = localMillisOf(start);
    for (int i = 0; i < blockCount; ++i) {
        int64_t blockMs = startMs + int64_t(i) * kAudioBlockMs;
        data +=
            encodeAudioBlockRecord(localTimeAt(blockMs), audioBlockSamples(blockMs, toneHz, false));
    }
    return data;
}

AudioPair buildAudioPair(const AudioPairPlan& pairPlan) {
    AudioPair pair;
    pair.trailer.fileAttr = pairPlan.fileAttr;
    pair.trailer.eventKind = pairPlan.eventKind;
    pair.trailer.formatVersion = pairPlan.formatVersion;
    pair.trailer.codecKind = pairPlan.codecKind;
    int64_t startMs = localMillisOf(pairPlan.start);
    for (int i = 0; i < pairPlan.blockCount; ++i) {
        int64_t blockMs = startMs + int64_t(i) * kAudioBlockMs;
        AudioIndexEntry entry;
        // The opposite default to video: only version 1 gives EE0000A1 here.
        entry.magic = pairPlan.formatVersion == 1 ? kEntryMagicV1 : kEntryMagicV2;
        entry.offset = uint32_t(pair.data.size());
        // The audio byte count (800), not the 820-byte record length.
        entry.size = uint32_t(kAudioBlockBytes);
        entry.time = localTimeAt(blockMs);
        pair.data += encodeAudioBlockRecord(
            entry.time, audioBlockSamples(blockMs, pairPlan.toneHz, pairPlan.timeCoded));
        pair.entries.push_back(entry);
    }
    pair.trailer.entryCount = uint32_t(pair.entries.size());
    pair.index = encodeAudioIndex(pair.entries, pair.trailer);
    return pair;
}

std::string entryTitle(int entryNumber, const SYSTEMTIME& start) {
    char title[64];
    // With entry 4 and a start of 10:21:40 the title reads "0004," followed by the dotted date and
    // time, 10.21.40 last.
    std::snprintf(title, sizeof title, "%04d,%04d.%02d.%02d.%02d.%02d.%02d", entryNumber,
                  start.wYear, start.wMonth, start.wDay, start.wHour, start.wMinute, start.wSecond);
    return title;
}

bool writeCardFile(const std::string& folder, const std::string& name, const std::string& bytes) {
    if (!makeFolders(folder)) return false;
    // Beside, then renamed; no sync, as a sample card is made again rather than recovered.
    std::string path = folder + "/" + name;
    std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out.flush()) return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (!error) return true;
    // Removing the .part on a failed rename leaves nothing half-written under either name.
    std::filesystem::remove(temporary, error);
    return false;
}

std::string writeVideoPair(const std::string& folder, const VideoPairPlan& pairPlan) {
    VideoPair pair = buildVideoPair(pairPlan);
    std::string title = entryTitle(pairPlan.entryNumber, pairPlan.start);
    // The data file first: a card never holds an index without its data.
    if (!writeCardFile(folder, title + ".vdd", pair.data)) return "";
    // When the index write fails the data file is already in place and stays.
    if (!writeCardFile(folder, title + ".vdx", pair.index)) return "";
    return folder + "/" + title + ".vdd";
}

std::string writeAudioPair(const std::string& folder, const AudioPairPlan& pairPlan) {
    AudioPair pair = buildAudioPair(pairPlan);
    std::string title = entryTitle(pairPlan.entryNumber, pairPlan.start);
    if (!writeCardFile(folder, title + ".add", pair.data)) return "";
    if (!writeCardFile(folder, title + ".adx", pair.index)) return "";
    return folder + "/" + title + ".add";
}

void breakRecordMarkers(std::string& payload) {
    // Needs four bytes from i, so a marker split across the payload end is not seen.
    for (size_t i = 0; i + 3 < payload.size(); ++i) {
        if (uint8_t(payload[i]) != 0xFF) continue;
        uint8_t second = uint8_t(payload[i + 1]);
        bool frameMarker =
            second == 0xD8 && uint8_t(payload[i + 2]) == 0xFF && uint8_t(payload[i + 3]) == 0xFE;
        bool blockBoundary =
            second == 0xD9 && uint8_t(payload[i + 2]) == 0xFF && uint8_t(payload[i + 3]) == 0xD8;
        // Rewriting the third byte turns FF D8 FF FE into FF D8 FE FE and FF D9 FF D8 into FF D9
        // FE D8; this alters one payload byte and leaves no FF at i+2 to start another match.
        if (frameMarker || blockBoundary) payload[i + 2] = char(0xFE);
    }
}

}  // namespace dl::samplecard

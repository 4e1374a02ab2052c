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

uint8_t frameTypeOf(const VideoPairSpec& pairSpec, int frameIndex) {
    if (pairSpec.codecKind == 1) return 1;
    int interval = pairSpec.keyFrameInterval > 0 ? pairSpec.keyFrameInterval : 1;
    return frameIndex % interval == 0 ? 2 : 3;
}

std::string pictureFor(const VideoPairSpec& pairSpec, const VideoFrameFields& frame,
                       int frameIndex) {
    PictureRequest request;
    request.channel = pairSpec.channel;
    request.frameIndex = frameIndex;
    request.keyFrame = frame.frameType != 3;
    request.codecKind = pairSpec.codecKind;
    request.time = frame.time;
    pictureSizeOfResolution(pairSpec.resolutionCode, request.width, request.height);
    std::string picture =
        pairSpec.pictures ? pairSpec.pictures(request) : placeholderPicture(request);
    // A JPEG picture goes after the record's own FF D8 and comment segment.
    if (pairSpec.codecKind == 1 && picture.size() >= 2 && uint8_t(picture[0]) == 0xFF &&
        uint8_t(picture[1]) == 0xD8)
        picture.erase(0, 2);
    breakRecordMarkers(picture);
    return picture;
}

// A sample of the time-coded sound: a click at every whole second, then a tone whose pitch
// tells the second (500 Hz + 100 Hz × (second modulo 10)) from 100 to 900 ms.
double timeCodedSample(int64_t sampleIndex) {
    constexpr double kPi = 3.14159265358979323846;
    const int64_t second = sampleIndex / kSamplesPerSecond;
    const int64_t within = sampleIndex % kSamplesPerSecond;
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
            value = timeCodedSample(blockStartMs * (kSamplesPerSecond / 1000) + int64_t(i));
        } else {
            int64_t sampleMs = blockStartMs + int64_t(i) * 1000 / kSamplesPerSecond;
            bool beep = (sampleMs % 1000 + 1000) % 1000 < 500;
            double seconds = double(i) / kSamplesPerSecond + double(blockStartMs) / 1000.0;
            value = beep ? 2000.0 * std::sin(2 * kPi * toneHz * seconds) : 0.0;
        }
        samples[i] = char(alawFromLinear(int16_t(std::lround(value))));
    }
    breakRecordMarkers(samples);
    return samples;
}

// As the recorder writes an event recording: the first record names the event (the
// catalogue reads its kind there), the records before the trigger carry none, and the
// trigger record and every one after it carry it (the data-file scan takes the kind of
// the last record it indexes).
bool carriesEventKind(const VideoPairSpec& pairSpec, int frameIndex) {
    return frameIndex == 0 || frameIndex >= pairSpec.triggerFrame;
}

}  // namespace

VideoFrameFields sampleFrameFields(const VideoPairSpec& pairSpec, const FrameMoment& moment) {
    RoutePoint point = sampleRoutePoint(moment.localMillis);
    Acceleration accel = sampleAcceleration(moment.localMillis);
    VideoFrameFields frame;
    if (pairSpec.triggerFrame >= 0) {
        int64_t triggerOffsetMs = int64_t(pairSpec.triggerFrame) * 1000 / pairSpec.framesPerSecond;
        if (pairSpec.eventKind & 1)
            accel = withJolt(accel, moment.millisSinceStart - triggerOffsetMs);
        frame.recPhase = moment.frameIndex < pairSpec.triggerFrame ? 2 : 3;
        frame.triggerKind = carriesEventKind(pairSpec, moment.frameIndex) ? pairSpec.eventKind : 0;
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

VideoPair buildVideoPair(const VideoPairSpec& pairSpec) {
    VideoPair pair;
    pair.trailer.fileAttr = pairSpec.fileAttr;
    pair.trailer.channelIndex = uint8_t(pairSpec.channel);
    pair.trailer.eventKind = pairSpec.eventKind;
    pair.trailer.formatVersion = pairSpec.formatVersion;
    pair.trailer.codecKind = pairSpec.codecKind;
    int64_t startMs = localMillisOf(pairSpec.start);
    int fps = pairSpec.framesPerSecond > 0 ? pairSpec.framesPerSecond : 1;
    for (int i = 0; i < pairSpec.frameCount; ++i) {
        FrameMoment moment;
        moment.frameIndex = i;
        moment.millisSinceStart = int64_t(i) * 1000 / fps;
        moment.localMillis = startMs + moment.millisSinceStart;
        VideoIndexEntry entry;
        entry.frame =
            pairSpec.sampler ? pairSpec.sampler(moment) : sampleFrameFields(pairSpec, moment);
        entry.frame.time = localTimeAt(moment.localMillis);
        entry.frame.frameType = frameTypeOf(pairSpec, i);
        entry.frame.resolutionCode = pairSpec.resolutionCode;
        entry.magic = pairSpec.formatVersion == 2 ? kEntryMagicV2 : kEntryMagicV1;
        std::string record = encodeFrameRecord(entry.frame, pictureFor(pairSpec, entry.frame, i));
        entry.offset = uint32_t(pair.data.size());
        entry.size = uint32_t(record.size());
        pair.data += record;
        pair.entries.push_back(entry);
    }
    pair.trailer.entryCount = uint32_t(pair.entries.size());
    pair.index = encodeVideoIndex(pair.entries, pair.trailer);
    return pair;
}

uint8_t alawFromLinear(int16_t sample) {
    static constexpr int kSegmentEnds[8] = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
    int value = sample >> 3;
    int mask = 0xD5;
    if (value < 0) {
        mask = 0x55;
        value = -value - 1;
    }
    int segment = 0;
    while (segment < 8 && value > kSegmentEnds[segment])
        ++segment;
    if (segment >= 8) return uint8_t(0x7F ^ mask);
    int code = segment << 4;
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

AudioPair buildAudioPair(const AudioPairSpec& pairSpec) {
    AudioPair pair;
    pair.trailer.fileAttr = pairSpec.fileAttr;
    pair.trailer.eventKind = pairSpec.eventKind;
    pair.trailer.formatVersion = pairSpec.formatVersion;
    pair.trailer.codecKind = pairSpec.codecKind;
    int64_t startMs = localMillisOf(pairSpec.start);
    for (int i = 0; i < pairSpec.blockCount; ++i) {
        int64_t blockMs = startMs + int64_t(i) * kAudioBlockMs;
        AudioIndexEntry entry;
        entry.magic = pairSpec.formatVersion == 1 ? kEntryMagicV1 : kEntryMagicV2;
        entry.offset = uint32_t(pair.data.size());
        entry.size = uint32_t(kAudioBlockBytes);
        entry.time = localTimeAt(blockMs);
        pair.data += encodeAudioBlockRecord(
            entry.time, audioBlockSamples(blockMs, pairSpec.toneHz, pairSpec.timeCoded));
        pair.entries.push_back(entry);
    }
    pair.trailer.entryCount = uint32_t(pair.entries.size());
    pair.index = encodeAudioIndex(pair.entries, pair.trailer);
    return pair;
}

std::string entryTitle(int entryNumber, const SYSTEMTIME& start) {
    char title[64];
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
    std::filesystem::remove(temporary, error);
    return false;
}

std::string writeVideoPair(const std::string& folder, const VideoPairSpec& pairSpec) {
    VideoPair pair = buildVideoPair(pairSpec);
    std::string title = entryTitle(pairSpec.entryNumber, pairSpec.start);
    // The data file first: a card never holds an index without its data.
    if (!writeCardFile(folder, title + ".vdd", pair.data)) return "";
    if (!writeCardFile(folder, title + ".vdx", pair.index)) return "";
    return folder + "/" + title + ".vdd";
}

std::string writeAudioPair(const std::string& folder, const AudioPairSpec& pairSpec) {
    AudioPair pair = buildAudioPair(pairSpec);
    std::string title = entryTitle(pairSpec.entryNumber, pairSpec.start);
    if (!writeCardFile(folder, title + ".add", pair.data)) return "";
    if (!writeCardFile(folder, title + ".adx", pair.index)) return "";
    return folder + "/" + title + ".add";
}

void breakRecordMarkers(std::string& payload) {
    for (size_t i = 0; i + 3 < payload.size(); ++i) {
        if (uint8_t(payload[i]) != 0xFF) continue;
        uint8_t second = uint8_t(payload[i + 1]);
        bool frameMarker =
            second == 0xD8 && uint8_t(payload[i + 2]) == 0xFF && uint8_t(payload[i + 3]) == 0xFE;
        bool blockBoundary =
            second == 0xD9 && uint8_t(payload[i + 2]) == 0xFF && uint8_t(payload[i + 3]) == 0xD8;
        if (frameMarker || blockBoundary) payload[i + 2] = char(0xFE);
    }
}

}  // namespace dl::samplecard

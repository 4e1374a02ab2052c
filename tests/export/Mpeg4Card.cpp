/*
 * Builds MPEG-4 sample recordings for the export tests. mpeg4TestPictures turns each picture
 * request into an encoded frame: it draws a numbered test pattern, applies any decoration,
 * rearranges tall pictures with stackFields, then encodes with the one encoder it holds.
 * writeMpeg4Event and writeMpeg4Recording fill VideoPairPlan and AudioPairPlan values and pass
 * them, with that picture source, to the sample-card writer. writeEventAndLogCard and
 * writeEventLog use the card-level writers instead. Each source gets a fresh encoder, so one
 * channel's frames never pass through another channel's encoder.
 */
#include "Mpeg4Card.h"

#include <filesystem>

#include "codec/TestPattern.h"
#include "samplecard/CodecPictures.h"
#include "samplecard/SampleCard.h"

namespace dl::test {

samplecard::PictureSource mpeg4TestPictures(std::shared_ptr<CCodecMpeg4> encoder,
                                            samplecard::PictureDecoration decoration) {
    // The lambda captures the encoder's shared_ptr, so every copy of this source encodes with the
    // same encoder.
    return [encoder, decoration](const samplecard::PictureRequest& request) {
        BgrPicture picture = makeTestPattern(request.width, request.height, request.frameIndex,
                                             std::to_string(request.frameIndex));
        if (decoration) decoration(picture, request);
        // Pictures 480 or more lines high are rearranged by stackFields only after the decoration
        // has been drawn on the full picture.
        if (request.height >= 480) picture = stackFields(picture);
        // A failed encode gives an empty string in place of the frame's bytes.
        if (!encoder->Encode(picture.pixels.data(), request.width, request.height, 80,
                             request.keyFrame))
            return std::string();
        // The encoded bytes are copied into the returned string.
        return std::string(reinterpret_cast<const char*>(encoder->encodedData()),
                           encoder->encodedLength());
    };
}

std::string writeMpeg4Event(const std::string& cardRoot, const SYSTEMTIME& start,
                            int framesPerSecond, int frameCount, int resolutionCode,
                            const std::vector<int>& cameras, int audioSeconds) {
    // create_directories does nothing for folders that already exist, so an existing card root can
    // be used.
    for (const char* folder : {"ch1/event", "ch1/normal", "log", "audio/event", "memo"})
        std::filesystem::create_directories(cardRoot + "/" + folder);
    std::string first;
    for (int camera : cameras) {
        samplecard::VideoPairPlan video;
        video.channel = camera;
        video.entryNumber = 4;
        video.start = start;
        video.framesPerSecond = framesPerSecond;
        video.frameCount = frameCount;
        // One key frame per second: at 15 fps every 15th frame is a key frame.
        video.keyFrameInterval = framesPerSecond;
        video.eventKind = 1;
        video.resolutionCode = uint8_t(resolutionCode);
        // A new encoder for each camera, so cameras do not share encoder state.
        video.pictures = mpeg4TestPictures(std::make_shared<CCodecMpeg4>());
        // Cameras are 0-based and folders 1-based: camera 2 is written under ch3/event.
        std::string folder = cardRoot + "/ch" + std::to_string(camera + 1) + "/event";
        std::string path = samplecard::writeVideoPair(folder, video);
        // Only the first camera's path is returned. It stays empty when cameras is empty.
        if (first.empty()) first = path;
    }
    if (audioSeconds > 0) {
        samplecard::AudioPairPlan audio;
        audio.entryNumber = 4;
        audio.start = start;
        // Ten audio blocks per second: 3 seconds give 30 blocks.
        audio.blockCount = audioSeconds * 10;
        samplecard::writeAudioPair(cardRoot + "/audio/event", audio);
    }
    return first;
}

std::string writeEventLog(const std::string& cardRoot, const SYSTEMTIME& start, int seconds) {
    std::string path = cardRoot + "/log/" + samplecard::entryTitle(1, start) + ".log";
    // An empty path tells the caller that the log writer failed.
    return samplecard::nmeaLogWriter()(path, {1, start, seconds}) ? path : std::string();
}

// Unlike writeMpeg4Event, this creates no folders and leaves entry number and event kind at the
// plan's defaults.
Mpeg4Recording writeMpeg4Recording(const std::string& folder, const SYSTEMTIME& start,
                                   int framesPerSecond, int frameCount, int resolutionCode,
                                   int audioSeconds, samplecard::PictureDecoration decoration) {
    samplecard::VideoPairPlan video;
    video.start = start;
    video.framesPerSecond = framesPerSecond;
    video.frameCount = frameCount;
    video.keyFrameInterval = framesPerSecond;
    video.resolutionCode = uint8_t(resolutionCode);
    video.pictures = mpeg4TestPictures(std::make_shared<CCodecMpeg4>(), std::move(decoration));
    Mpeg4Recording recording;
    recording.videoPath = samplecard::writeVideoPair(folder, video);
    if (audioSeconds > 0) {
        samplecard::AudioPairPlan audio;
        audio.start = start;
        audio.blockCount = audioSeconds * 10;
        recording.audioPath = samplecard::writeAudioPair(folder, audio);
    }
    return recording;
}

bool writeEventAndLogCard(const std::string& cardRoot) {
    samplecard::PlannedRecording event;
    event.event = true;
    event.entryNumber = 4;
    event.start = samplecard::makeLocalTime(2010, 5, 3, 12, 3, 7);
    event.durationSeconds = 3;
    // Channels 0 and 2 are written as ch1 and ch3, the front and rear files the print tests look
    // for.
    event.channels = {0, 2};
    event.eventKind = 1;
    samplecard::CardPlan plan;
    plan.recordings.push_back(event);
    // A 60-second log, entry 1, starting at the same moment as the event.
    plan.logs.push_back({1, event.start, 60});
    samplecard::SampleCardOptions options;
    options.framesPerSecond = 15;
    options.pictures = samplecard::codecPictures();
    return samplecard::writeCard(cardRoot, plan, options);
}

}  // namespace dl::test

#pragma once
// The recordings the playing benchmarks play: three cameras of real MPEG-4 pictures (a key
// frame every half second) with their sound.

#include <string>

#include "samplecard/PictureSource.h"
#include "samplecard/RecordingWriter.h"
#include "samplecard/SampleDrive.h"

namespace dl::bench {

// Writes one recording on three channels into folder ("event" or "normal") of the card.
inline void writeRecording(const std::string& root, const char* folder, int entry, int64_t startMs,
                           int seconds, int fps, const samplecard::PictureSource& pictures) {
    for (int channel = 0; channel < 3; ++channel) {
        samplecard::VideoPairPlan video;
        video.channel = channel;
        video.entryNumber = entry;
        video.start = samplecard::localTimeAt(startMs);
        video.framesPerSecond = fps;
        video.frameCount = seconds * fps;
        video.keyFrameInterval = fps / 2;
        video.pictures = pictures;
        if (std::string(folder) == "event") {
            video.eventKind = 1;
            video.triggerFrame = video.frameCount / 2;
        }
        samplecard::writeVideoPair(root + "/ch" + std::to_string(channel + 1) + "/" + folder,
                                   video);
    }
    samplecard::AudioPairPlan audio;
    audio.entryNumber = entry;
    audio.start = samplecard::localTimeAt(startMs);
    audio.blockCount = seconds * 10;
    samplecard::writeAudioPair(root + "/audio/" + folder, audio);
}

}  // namespace dl::bench

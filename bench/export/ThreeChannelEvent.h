#pragma once
// The export benchmarks' recording: a three-channel 720×480 event at 30 fps (MPEG-4 as the
// recorder writes it, stacked fields) with a minute of audio on the first channel, and the
// same streams as ffmpeg reads them (MPEG-4 elementary streams, raw A-law sound). Four
// plate-like patches move across the pictures (two on the front camera), for the benchmark
// that hides them.

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "common/BenchTools.h"
#include "formats/CInfoAdxFile.h"
#include "formats/CInfoVdxFile.h"
#include "samplecard/MovingPlate.h"

namespace dl::bench {

// DRIVLOOK_BENCH_SECONDS shortens the event for a quick look.
int benchSeconds();
inline constexpr int kBenchFps = 30;

struct ThreeChannelEvent {
    std::filesystem::path folder;
    std::array<CInfoVdxFile, 3> video;
    CInfoAdxFile audio;
    std::array<std::string, 3> elementaryStreams;
    std::string alawSound;                        // raw 8 kHz A-law bytes
    std::vector<samplecard::MovingPlate> plates;  // each on its channel, over the whole event

    ThreeChannelEvent();
    ~ThreeChannelEvent();
    int64_t startMs() const;
};

// The recording, written once per run.
const ThreeChannelEvent& threeChannelEvent();

// The bytes of the files in a folder.
uintmax_t folderBytes(const std::filesystem::path& folder);

}  // namespace dl::bench

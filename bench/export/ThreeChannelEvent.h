#pragma once
// The export benchmarks' recording: a three-channel 720×480 event at 30 fps (MPEG-4 as the
// recorder writes it, stacked fields) with a minute of audio on the first channel, and the
// same streams as ffmpeg reads them (MPEG-4 elementary streams, raw A-law sound).

#include <array>
#include <filesystem>
#include <string>

#include "common/BenchTools.h"
#include "formats/CInfoAdxFile.h"
#include "formats/CInfoVdxFile.h"

namespace dl::bench {

// DRIVLOOK_BENCH_SECONDS shortens the event for a quick look.
int benchSeconds();
inline constexpr int kBenchFps = 30;

struct ThreeChannelEvent {
    std::filesystem::path folder;
    std::array<CInfoVdxFile, 3> video;
    CInfoAdxFile audio;
    std::array<std::string, 3> elementaryStreams;
    std::string alawSound;  // raw 8 kHz A-law bytes

    ThreeChannelEvent();
    ~ThreeChannelEvent();
    int64_t startMs() const;
};

// The recording, written once per run.
const ThreeChannelEvent& threeChannelEvent();

// The bytes of the files in a folder.
uintmax_t folderBytes(const std::filesystem::path& folder);

}  // namespace dl::bench

#pragma once
// The export benchmarks' recording: a three-channel 720×480 event at 30 fps (MPEG-4 as the
// recorder writes it, stacked fields) with a minute of audio on the first channel, and the
// same streams as ffmpeg reads them (MPEG-4 elementary streams, raw A-law sound). Four
// plate-like patches move across the pictures (two on the front camera), for the benchmark
// that hides them.

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/BenchTools.h"
#include "export/AviExportWorker.h"
#include "export/ExportCodecs.h"
#include "export/Mp4ExportWorker.h"
#include "export/RecordingSources.h"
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

// The event's three cameras as an export reads them: frames, MPEG-4 decoders, and the audio.
struct EventExportInputs {
    std::array<std::unique_ptr<VdxCameraFrames>, 3> frames;
    std::array<CCodecMpeg4, 3> mpeg4;
    std::array<std::unique_ptr<Mpeg4FrameDecoder>, 3> decoders;
    std::array<AviExportCamera, 3> cameras;
    AdxAudioSeconds audio;

    explicit EventExportInputs(const ThreeChannelEvent& recorded);
};

// The MP4 export of the whole event as the benchmarks compare it with ffmpeg: the cameras
// side by side at the event's rate, libx264 at kMp4Preset and kMp4Crf, hiding tracks.
inline constexpr const char* kMp4Preset = "veryfast";
inline constexpr int kMp4Crf = 23;
Mp4ExportRequest eventMp4Request(const ThreeChannelEvent& recorded, const std::string& path,
                                 RedactTracks tracks = {});

// The recording, written once per run.
const ThreeChannelEvent& threeChannelEvent();

// The bytes of the files in a folder.
uintmax_t folderBytes(const std::filesystem::path& folder);

}  // namespace dl::bench

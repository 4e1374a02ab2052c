/*
 * Builds the export benchmarks' recording once and hands it to them. The constructor writes three
 * camera recordings with the moving plates drawn into their pictures, loads each channel's index
 * and the first channel's audio, and writes copies that ffmpeg can read: one elementary MPEG-4
 * stream per camera and one raw A-law file. threeChannelEvent keeps the recording in a
 * function-local static, so every benchmark in a run shares it, and the destructor removes the
 * folder at exit. EventExportInputs turns the recording into frame readers and decoders for one
 * export, and eventMp4Request describes the side-by-side export of the whole span.
 */
#include "ThreeChannelEvent.h"

#include <cstdlib>
#include <fstream>

#include "Mpeg4Card.h"
#include "codec/FrameRecord.h"
#include "codec/G711Decoder.h"
#include "formats/RecorderTime.h"
#include "samplecard/SampleDrive.h"

namespace dl::bench {

namespace {

// Reads the whole file as bytes. A file that cannot be opened yields an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The MPEG-4 payloads of the frame records back to back, as ffmpeg reads them.
std::string writeElementaryStream(const std::filesystem::path& folder, const CInfoVdxFile& file,
                                  int channel) {
    // The whole data file is held in memory, and each frame is located by its offset and size from
    // the index.
    std::string data = readAll(file.GetDataPath());
    std::string stream;
    for (const FRAMEINFOVIDEO& frame : file.frames()) {
        const auto* record = reinterpret_cast<const uint8_t*>(data.data()) + frame.offset;
        Segment comment = findRecordComment(record, frame.size);
        // The payload starts right after the record's comment segment, so header and comment bytes
        // are left out of the stream ffmpeg reads.
        size_t payload = comment.offset + comment.length;
        stream.append(reinterpret_cast<const char*>(record) + payload, frame.size - payload);
    }
    std::string path = (folder / ("ch" + std::to_string(channel + 1) + ".m4v")).string();
    std::ofstream(path, std::ios::binary) << stream;
    return path;
}

}  // namespace

// Unset means 60 s. A value atoi cannot read gives 0.
int benchSeconds() {
    const char* seconds = std::getenv("DRIVLOOK_BENCH_SECONDS");
    return seconds ? std::atoi(seconds) : 60;
}

ThreeChannelEvent::ThreeChannelEvent() {
    folder = std::filesystem::temp_directory_path() / "drivlook-export-bench";
    std::filesystem::create_directories(folder);
    SYSTEMTIME start = samplecard::makeLocalTime(2012, 5, 1, 10, 20, 30);
    int64_t startMs = samplecard::localMillisOf(start);
    // The time of the last frame: 60 s at 30 fps is start + 60000 − 33 (integer 1000/30).
    int64_t endMs = startMs + benchSeconds() * 1000 - 1000 / kBenchFps;
    for (int channel = 0; channel < 3; ++channel) {
        samplecard::MovingPlate plate;
        plate.channel = channel;
        plate.startMs = startMs;
        plate.endMs = endMs;
        plates.push_back(plate);
    }
    // A copy of the front plate with its own path and text, so the front camera gets two plates
    // and the list ends with four.
    samplecard::MovingPlate oncoming = plates[0];
    oncoming.fromX = 560;
    oncoming.fromY = 120;
    oncoming.toX = 60;
    oncoming.toY = 140;
    oncoming.text = "358-12";
    plates.push_back(oncoming);
    for (int channel = 0; channel < 3; ++channel) {
        std::string channelFolder = (folder / ("ch" + std::to_string(channel + 1))).string();
        // Draws every plate of this channel at each picture's time. It reads plates when the
        // pictures are written, so the list must be complete before this loop.
        auto drawPlates = [this, channel](BgrPicture& picture,
                                          const samplecard::PictureRequest& request) {
            for (const samplecard::MovingPlate& plate : plates)
                if (plate.channel == channel)
                    samplecard::drawMovingPlate(picture, plate,
                                                samplecard::localMillisOf(request.time));
        };
        test::Mpeg4Recording files =
            test::writeMpeg4Recording(channelFolder, start, kBenchFps, benchSeconds() * kBenchFps,
                                      4, channel == 0 ? benchSeconds() : 0, drawPlates);
        video[size_t(channel)].Load(files.videoPath, 0);
        // Only the channel written with sound seconds has an audio path, so audio and alawSound
        // are set once.
        if (!files.audioPath.empty()) {
            audio.Load(files.audioPath);
            std::vector<uint8_t> alaw = alawPayloadOfBlocks(readAll(files.audioPath));
            alawSound = (folder / "sound.alaw").string();
            std::ofstream(alawSound, std::ios::binary)
                .write(reinterpret_cast<const char*>(alaw.data()), std::streamsize(alaw.size()));
        }
        elementaryStreams[size_t(channel)] =
            writeElementaryStream(folder, video[size_t(channel)], channel);
    }
}

ThreeChannelEvent::~ThreeChannelEvent() {
    // DRIVLOOK_BENCH_KEEP keeps the recording and the exports for a look.
    if (!std::getenv("DRIVLOOK_BENCH_KEEP")) std::filesystem::remove_all(folder);
}

// The start comes from the first camera's first frame as loaded, not from the plates' start time.
int64_t ThreeChannelEvent::startMs() const {
    return TimeToMillis(video[0].GetFirstTime());
}

EventExportInputs::EventExportInputs(const ThreeChannelEvent& recorded) : audio({&recorded.audio}) {
    for (size_t channel = 0; channel < 3; ++channel) {
        frames[channel] = std::make_unique<VdxCameraFrames>(
            std::vector<const CInfoVdxFile*>{&recorded.video[channel]});
        // Each decoder is bound to this object's own mpeg4 codec, so the inputs must stay alive
        // while the export decodes.
        decoders[channel] = std::make_unique<Mpeg4FrameDecoder>(mpeg4[channel]);
        // The camera entries borrow raw pointers from frames and decoders, which stay owned here.
        cameras[channel] = {frames[channel].get(), decoders[channel].get(), nullptr};
    }
}

Mp4ExportRequest eventMp4Request(const ThreeChannelEvent& recorded, const std::string& path,
                                 RedactTracks tracks) {
    const int64_t startMs = recorded.startMs();
    return {.path = path,
            .cameraBits = 7,
            .startMs = startMs,
            .endMs = startMs + benchSeconds() * 1000 - 1,
            .layout = Mp4Layout::Row,
            .rate = kBenchFps,
            .preset = kMp4Preset,
            .crf = kMp4Crf,
            .metadata = {},
            .redactTracks = std::move(tracks)};
}

const ThreeChannelEvent& threeChannelEvent() {
    // A function-local static: built on the first call (C++11 makes that initialisation
    // thread-safe) and destroyed at program exit.
    static ThreeChannelEvent recorded;
    return recorded;
}

uintmax_t folderBytes(const std::filesystem::path& folder) {
    uintmax_t bytes = 0;
    // Only the folder's direct entries are counted; subfolders are not descended into.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        bytes += entry.file_size();
    return bytes;
}

}  // namespace dl::bench

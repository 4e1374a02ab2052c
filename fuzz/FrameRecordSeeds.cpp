// Writes seed inputs for fuzz_frame_record: short runs of frame records as the sample-card
// writer makes them (MPEG-4 stacked fields, single fields, small pictures, JPEG), with
// various settings.
//
//   fuzz_frame_record_seeds DIR
#include <cstdio>
#include <string>

#include "FrameRecordInput.h"
#include "platform/ProfileFile.h"
#include "samplecard/CodecPictures.h"
#include "samplecard/RecordLayout.h"

namespace {

// codecKind 1 is JPEG and any other kind is treated as MPEG-4. frames is the number of records and
// quality is passed to the picture source. name becomes the seed's file name.
struct SeedRun {
    const char* name;
    int codecKind, width, height, resolutionCode, frames, quality;
    dl::PictureOptions options;
    int playState;
};

// Builds the run's records into input and returns them formatted. The formatting happens here
// because input.records only views strings that live in this function.
std::string recordsOf(const SeedRun& run, dl::fuzz::FrameRecordInput& input) {
    const dl::samplecard::PictureSource pictures = dl::samplecard::codecPictures(run.quality);
    std::string storage;
    std::vector<std::string> records;
    for (int i = 0; i < run.frames; ++i) {
        dl::samplecard::PictureRequest request;
        request.frameIndex = i;
        // Frames 0, 3, 6 and so on are key frames; a four-frame run gets key frames at 0 and 3.
        request.keyFrame = i % 3 == 0;
        request.codecKind = run.codecKind;
        request.width = run.width;
        request.height = run.height;
        dl::samplecard::VideoFrameFields fields;
        fields.resolutionCode = uint8_t(run.resolutionCode);
        // JPEG records always carry type 1. MPEG-4 records carry 2 for key frames and 3 for the
        // others.
        fields.frameType = uint8_t(run.codecKind == 1 ? 1 : (request.keyFrame ? 2 : 3));
        std::string picture = pictures(request);
        if (run.codecKind == 1) picture.erase(0, 2);  // the writer puts its own FF D8 first
        records.push_back(dl::samplecard::encodeFrameRecord(fields, picture));
    }
    // These views stay valid only until the function returns, which is why the bytes are produced
    // on the next line.
    input.records.assign(records.begin(), records.end());
    return dl::fuzz::formatFrameRecordInput(input);
}

}  // namespace

int main(int argc, char** argv) {
    // The exit status is 2 for wrong usage, 1 for a failed write and 0 otherwise.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_frame_record_seeds DIR\n");
        return 2;
    }
    const SeedRun runs[] = {
        {"mpeg4-stacked-paused", 2, 720, 480, 4, 4, 0, {0, 99}, 1},
        {"mpeg4-stacked-playing", 2, 720, 480, 4, 4, 80, {1, 99}, 3},
        {"mpeg4-stacked-blend", 2, 720, 480, 4, 3, 40, {0, 2}, 7},
        {"mpeg4-field", 2, 720, 240, 3, 4, 20, {1, 1}, 1},
        {"mpeg4-small", 2, 360, 240, 2, 3, 60, {0, 0}, 9},
        {"mpeg4-pal", 2, 720, 576, 132, 2, 30, {1, 3}, 1},
        {"jpeg-stacked", 1, 720, 480, 4, 2, 80, {0, 99}, 1},
        {"jpeg-field", 1, 720, 240, 3, 2, 80, {1, 99}, 3},
    };
    for (const SeedRun& run : runs) {
        dl::fuzz::FrameRecordInput input;
        input.options = run.options;
        input.playState = run.playState;
        input.jpeg = run.codecKind == 1;
        // Every seed renders at the shown size divided by 3.
        input.divisor = 3;
        const std::string bytes = recordsOf(run, input);
        // Stops at the first seed that cannot be written.
        if (!dl::writeFileAtomically(std::string(argv[1]) + "/" + run.name, bytes)) return 1;
    }
    return 0;
}

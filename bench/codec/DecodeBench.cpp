// Processor time per 720×480 frame of the picture path, side by side in one run with
// libxvidcore alone and with ffmpeg doing the same work:
//   - libxvidcore decoding alone (no picture output), and with its own post-filter;
//   - ours: decode, deblock (when the play state asks for it), weave the stacked fields,
//     de-interlace and convert to BGR, for the play states and settings that matter;
//   - ffmpeg (one thread) decoding the same elementary stream alone, and with the same work
//     (pp=hb/vb deblocking, il weaving, yadif, bgr24).
// Processor time, not wall time: the machine may be shared. ffmpeg's start-up is taken out
// by timing two frame counts and keeping the difference.
//
//   drivlook-bench-decode [FRAMES]     (default 300 frames, key frame every 30)
#include <time.h>
#include <unistd.h>
#include <xvid.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "codec/CCodecMpeg4.h"
#include "codec/FrameRecord.h"
#include "codec/TestPattern.h"
#include "codec/XvidLibrary.h"
#include "common/BenchTools.h"
#include "platform/ProfileFile.h"
#include "samplecard/RecordLayout.h"

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 480;
constexpr int kPasses = 5;
constexpr size_t kHeaderBytes = 66;  // FF D8 and the frame header's comment segment

double processorMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Clip {
    std::vector<std::string> records;
    std::string elementaryStream;
};

Clip makeClip(int frameCount) {
    Clip clip;
    dl::CCodecMpeg4 encoder;
    for (int i = 0; i < frameCount; ++i) {
        const dl::BgrPicture frame =
            dl::makeTestPattern(kWidth, kHeight, i, "10:20:" + std::to_string(i % 60));
        const dl::BgrPicture stored = dl::stackFields(frame);
        if (!encoder.Encode(stored.pixels.data(), kWidth, kHeight, 80, i % 30 == 0)) {
            std::fprintf(stderr, "encoding failed (is libxvidcore installed?)\n");
            std::exit(1);
        }
        const std::string payload(reinterpret_cast<const char*>(encoder.encodedData()),
                                  encoder.encodedLength());
        dl::samplecard::VideoFrameFields fields;
        fields.resolutionCode = 4;
        fields.frameType = i % 30 == 0 ? 2 : 3;
        clip.records.push_back(dl::samplecard::encodeFrameRecord(fields, payload));
        clip.elementaryStream += payload;
    }
    return clip;
}

struct FixedPlayPace : dl::PlayPaceSource {
    dl::PlayPace pace;
    dl::PlayPace playPace() const override { return pace; }
};

// The paces of the play clock when paused and at normal speed forward.
constexpr dl::PlayPace kPaused{};
constexpr dl::PlayPace kNormalPlay{.blendFields = true, .deblockOnlyBySetting = true};

struct OurCase {
    const char* name;
    dl::PlayPace pace;
    dl::PictureOptions options;
};

// Processor milliseconds per frame of the fastest pass over the whole clip, every frame's
// picture taken as playback takes it.
double ourMsPerFrame(const Clip& clip, const OurCase& c) {
    FixedPlayPace pace;
    pace.pace = c.pace;
    dl::CCodecMpeg4 codec;
    codec.setPlayPaceSource(&pace);
    codec.setOptions(c.options);
    double best = 1e30;
    unsigned checksum = 0;
    for (int pass = 0; pass < kPasses; ++pass) {
        const double start = processorMs();
        for (const std::string& record : clip.records) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(record.data());
            const dl::PictureSize size = dl::pictureSizeOfRecord(bytes, record.size());
            if (!codec.Decode(size.width, size.height, bytes, record.size())) continue;
            checksum += codec.GetPicture()[kWidth * 3 * 241];
        }
        best = std::min(best, (processorMs() - start) / double(clip.records.size()));
    }
    if (checksum == 0) std::fprintf(stderr, "no picture decoded\n");
    return best;
}

// The library alone: no picture output (XVID_CSP_NULL), or planar output through its own
// deblocking post-filter.
double libraryMsPerFrame(const Clip& clip, bool postFilter) {
    dl::XvidLibrary library;
    if (!library.load(dl::kXvidLibraryName)) return -1;
    std::vector<uint8_t> planes(kWidth * kHeight * 3 / 2);
    double best = 1e30;
    for (int pass = 0; pass < kPasses; ++pass) {
        xvid_dec_create_t create{};
        create.version = dl::kXvidStructVersion;
        create.width = kWidth;
        create.height = kHeight;
        if (library.decore(nullptr, XVID_DEC_CREATE, &create, nullptr) < 0) return -1;
        const double start = processorMs();
        for (const std::string& record : clip.records) {
            xvid_dec_frame_t frame{};
            frame.version = dl::kXvidStructVersion;
            frame.general = XVID_LOWDELAY | (postFilter ? XVID_DEBLOCKY | XVID_DEBLOCKUV : 0);
            frame.output.csp = postFilter ? XVID_CSP_PLANAR : XVID_CSP_NULL;
            frame.output.plane[0] = planes.data();
            frame.output.plane[1] = planes.data() + kWidth * kHeight;
            frame.output.plane[2] = planes.data() + kWidth * kHeight * 5 / 4;
            frame.output.stride[0] = kWidth;
            frame.output.stride[1] = frame.output.stride[2] = kWidth / 2;
            size_t used = kHeaderBytes;
            xvid_dec_stats_t stats{};
            while (used < record.size() && stats.type <= 0) {
                stats = {};
                stats.version = dl::kXvidStructVersion;
                frame.bitstream = const_cast<char*>(record.data() + used);
                frame.length = static_cast<int>(record.size() - used);
                const int consumed = library.decore(create.handle, XVID_DEC_DECODE, &frame, &stats);
                if (consumed <= 0) break;
                used += static_cast<size_t>(consumed);
            }
        }
        best = std::min(best, (processorMs() - start) / double(clip.records.size()));
        library.decore(create.handle, XVID_DEC_DESTROY, nullptr, nullptr);
    }
    return best;
}

// ffmpeg's processor seconds ("bench: utime=U stime=S") for the first frames of the stream.
double ffmpegProcessorMs(const std::string& streamPath, int frames, const std::string& filters) {
    const std::string filterOption = filters.empty() ? "" : " -vf '" + filters + "'";
    const std::string command =
        "ffmpeg -hide_banner -nostdin -benchmark -threads 1 -filter_threads 1 -f m4v -i '" +
        streamPath + "'" + filterOption + " -frames:v " + std::to_string(frames) +
        " -f null - 2>&1";
    const double seconds = dl::bench::ffmpegCpuSeconds(command);
    return seconds < 0 ? -1 : seconds * 1000.0;
}

// Per frame: the fastest difference between decoding all frames and a third of them.
double ffmpegMsPerFrame(const std::string& streamPath, int frameCount, const std::string& filters) {
    const int few = frameCount / 3;
    double best = 1e30;
    for (int pass = 0; pass < kPasses; ++pass) {
        const double all = ffmpegProcessorMs(streamPath, frameCount, filters);
        const double some = ffmpegProcessorMs(streamPath, few, filters);
        if (all < 0 || some < 0) return -1;
        best = std::min(best, (all - some) / double(frameCount - few));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const int frameCount = argc > 1 ? std::max(30, std::atoi(argv[1])) : 300;
    const Clip clip = makeClip(frameCount);
    const std::string streamPath =
        "/tmp/drivlook-bench-decode-" + std::to_string(getpid()) + ".m4v";
    if (!dl::writeFileAtomically(streamPath, clip.elementaryStream)) return 1;

    std::printf(
        "%d frames of %dx%d stacked fields (%zu bytes of MPEG-4); processor ms per "
        "frame, fastest of %d passes\n\n",
        frameCount, kWidth, kHeight, clip.elementaryStream.size(), kPasses);
    const double library = libraryMsPerFrame(clip, false);
    std::printf("%-58s %6.3f\n", "libxvidcore alone (no picture output)", library);
    std::printf("%-58s %6.3f\n", "libxvidcore with its own post-filter (planar output)",
                libraryMsPerFrame(clip, true));

    const OurCase cases[] = {
        {"ours, paused (deblock + comb-adaptive, Deblock 0 auto)", kPaused, {0, 99}},
        {"ours, normal play, Deblock 1 (deblock + blend)", kNormalPlay, {1, 99}},
        {"ours, normal play, Deblock 0 (blend, no deblock)", kNormalPlay, {0, 99}},
        {"ours, normal play, comb-adaptive always, no deblock", kNormalPlay, {0, 3}},
        {"ours, normal play, woven only (DeInterlace 0)", kNormalPlay, {0, 0}},
    };
    for (const OurCase& c : cases) {
        const double ms = ourMsPerFrame(clip, c);
        std::printf("%-58s %6.3f  (%.1fx the library alone)\n", c.name, ms, ms / library);
    }

    struct FfmpegCase {
        const char* name;
        const char* filters;
    };
    const FfmpegCase ffmpegCases[] = {
        {"ffmpeg -threads 1, decoding alone", ""},
        {"ffmpeg -threads 1, pp=hb/vb + il + yadif + bgr24",
         "pp=hb/vb,il=l=i:c=i,yadif=0,format=bgr24"},
        {"ffmpeg -threads 1, il + yadif + bgr24 (no deblocking)",
         "il=l=i:c=i,yadif=0,format=bgr24"},
    };
    for (const FfmpegCase& c : ffmpegCases) {
        const double ms = ffmpegMsPerFrame(streamPath, frameCount, c.filters);
        if (ms < 0)
            std::printf("%-58s %s\n", c.name, "not available");
        else
            std::printf("%-58s %6.3f\n", c.name, ms);
    }
    std::remove(streamPath.c_str());
    return 0;
}

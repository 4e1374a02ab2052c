// Decode time per 720×480 frame: our full display path (MPEG-4 decode through libxvidcore,
// field weaving, comb-adaptive de-interlacing) against ffmpeg decoding the same elementary
// stream to the null muxer, in the same run.
//
//   drivlook-bench-decode [FRAMES]     (default 300 frames, key frame every 30)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include <xvid.h>

#include "codec/CCodecMpeg4.h"
#include "codec/FrameRecord.h"
#include "codec/TestPattern.h"
#include "codec/XvidLibrary.h"
#include "platform/ProfileFile.h"
#include "samplecard/RecordLayout.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 720;
constexpr int kHeight = 480;
constexpr int kPasses = 5;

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

// Milliseconds per frame of the fastest pass over the whole clip.
double ourMsPerFrame(const Clip& clip, int deInterlace) {
    // Play state 3 (normal play forward): the decoder's deblocking is off, as in playback.
    struct NormalPlay : dl::PlayStateSource {
        int playState() const override { return 3; }
    } normalPlay;
    dl::CCodecMpeg4 codec;
    codec.setPlayStateSource(&normalPlay);
    codec.setOptions({.deblock = 0, .deInterlace = deInterlace});
    double best = 1e30;
    unsigned checksum = 0;
    for (int pass = 0; pass < kPasses; ++pass) {
        const auto start = Clock::now();
        for (const std::string& record : clip.records) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(record.data());
            const dl::PictureSize size = dl::pictureSizeOfRecord(bytes, record.size());
            if (!codec.Decode(size.width, size.height, bytes, record.size())) continue;
            checksum += codec.GetPicture()[kWidth * 3 * 241];
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        best = std::min(best, ms / static_cast<double>(clip.records.size()));
    }
    if (checksum == 0) std::fprintf(stderr, "no picture decoded\n");
    return best;
}

// The library's own decoding without any picture output (XVID_CSP_NULL): the floor of our
// path, fastest pass.
double libraryOnlyMsPerFrame(const Clip& clip) {
    dl::XvidLibrary library;
    if (!library.load(dl::kXvidLibraryName)) return -1;
    double best = 1e30;
    for (int pass = 0; pass < kPasses; ++pass) {
        xvid_dec_create_t create{};
        create.version = dl::kXvidStructVersion;
        create.width = kWidth;
        create.height = kHeight;
        if (library.decore(nullptr, XVID_DEC_CREATE, &create, nullptr) < 0) return -1;
        const auto start = Clock::now();
        for (const std::string& record : clip.records) {
            xvid_dec_frame_t frame{};
            frame.version = dl::kXvidStructVersion;
            frame.general = XVID_LOWDELAY;
            frame.output.csp = XVID_CSP_NULL;
            size_t used = 66;  // after the frame header comment segment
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
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        best = std::min(best, ms / static_cast<double>(clip.records.size()));
        library.decore(create.handle, XVID_DEC_DESTROY, nullptr, nullptr);
    }
    return best;
}

// ffmpeg's own real-time figure ("bench: ... rtime=S") so that process start-up is not
// counted; the fastest of the passes.
// filters: none for decoding alone, or a filter chain for decoding with the same output work
// as ours (stacked fields woven, de-interlaced, BGR24 pixels).
double ffmpegMsPerFrame(const std::string& streamPath, int frameCount, const char* threads,
                        const std::string& filters = "") {
    const std::string filterOption = filters.empty() ? "" : " -vf '" + filters + "'";
    const std::string command = std::string("ffmpeg -hide_banner -nostdin -benchmark -threads ") +
                                threads + " -f m4v -i '" + streamPath + "'" + filterOption +
                                " -f null - 2>&1";
    const std::regex rtime("rtime=([0-9.]+)s");
    double best = 1e30;
    for (int pass = 0; pass < kPasses; ++pass) {
        std::string output;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[512];
            while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
                output.append(buffer, n);
            pclose(pipe);
        }
        std::smatch match;
        if (!std::regex_search(output, match, rtime)) return -1;
        best = std::min(best, std::stod(match[1]) * 1000.0 / frameCount);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const int frameCount = argc > 1 ? std::max(30, std::atoi(argv[1])) : 300;
    const Clip clip = makeClip(frameCount);
    const std::string streamPath = "/tmp/drivlook-bench-decode.m4v";
    if (!dl::writeFileAtomically(streamPath, clip.elementaryStream)) return 1;

    const double ours = ourMsPerFrame(clip, 3);
    const double decodeAndWeave = ourMsPerFrame(clip, 0);
    const double libraryOnly = libraryOnlyMsPerFrame(clip);
    const double ffmpegOneThread = ffmpegMsPerFrame(streamPath, frameCount, "1");
    const double ffmpegDefault = ffmpegMsPerFrame(streamPath, frameCount, "0");
    // il interleaves the stacked fields, yadif de-interlaces, format converts to BGR24.
    const double ffmpegSameWork =
        ffmpegMsPerFrame(streamPath, frameCount, "1", "il=l=i:c=i,yadif=0,format=bgr24");
    std::remove(streamPath.c_str());

    std::printf("frames: %d of %dx%d (%zu bytes of MPEG-4)\n", frameCount, kWidth, kHeight,
                clip.elementaryStream.size());
    std::printf("ours (decode + weave + de-interlace mode 3): %.3f ms/frame\n", ours);
    std::printf("  of which decode + weave (mode 0):          %.3f ms/frame\n", decodeAndWeave);
    std::printf("  of which libxvidcore alone (no output):    %.3f ms/frame\n", libraryOnly);
    if (ffmpegOneThread < 0) {
        std::printf("ffmpeg: not available\n");
        return 0;
    }
    std::printf("ffmpeg -threads 1 -f null:                   %.3f ms/frame (ours %.2fx)\n",
                ffmpegOneThread, ours / ffmpegOneThread);
    std::printf("ffmpeg default threads -f null:              %.3f ms/frame (ours %.2fx)\n",
                ffmpegDefault, ours / ffmpegDefault);
    if (ffmpegSameWork > 0)
        std::printf("ffmpeg -threads 1, fields woven, yadif, bgr24: %.3f ms/frame (ours %.2fx)\n",
                    ffmpegSameWork, ours / ffmpegSameWork);
    return 0;
}

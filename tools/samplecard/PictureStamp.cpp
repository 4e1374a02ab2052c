#include "samplecard/PictureStamp.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace dl::samplecard {

namespace {

constexpr int kBlocks = 24;
constexpr int kChannelBits = 2;
constexpr int kTimeBits = 19;
constexpr int kCheckBits = 3;
static_assert(kChannelBits + kTimeBits + kCheckBits == kBlocks);
constexpr int64_t kTimeModulo = int64_t(1) << kTimeBits;
constexpr int64_t kTimeStepMs = 10;
constexpr uint8_t kWhite = 235;
constexpr uint8_t kBlack = 16;
// The line sampled when reading: inside the stamp whether the picture was halved or doubled.
constexpr int kReadLine = 6;

uint32_t withCheck(uint32_t data) {
    const int ones = __builtin_popcount(data);
    return data | (uint32_t(ones % 8) << (kChannelBits + kTimeBits));
}

}  // namespace

int64_t PictureStamp::timeNear(int64_t nearMs) const {
    const int64_t period = kTimeModulo * kTimeStepMs;
    const int64_t codeMs = timeCode * kTimeStepMs;
    int64_t base = nearMs - ((nearMs % period) + period) % period;
    int64_t best = base + codeMs;
    for (int64_t candidate : {best - period, best + period})
        if (std::llabs(candidate - nearMs) < std::llabs(best - nearMs)) best = candidate;
    return best;
}

void drawPictureStamp(uint8_t* bgr, int width, int height, size_t rowBytes, int channel,
                      int64_t frameMs) {
    const int64_t code = ((frameMs / kTimeStepMs) % kTimeModulo + kTimeModulo) % kTimeModulo;
    const uint32_t bits = withCheck(uint32_t(channel + 1) | uint32_t(code) << kChannelBits);
    const int lines = height < kStampLines ? height : kStampLines;
    for (int y = 0; y < lines; ++y) {
        uint8_t* row = bgr + size_t(y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            const int block = x * kBlocks / width;
            std::memset(row + 3 * x, (bits >> block) & 1 ? kWhite : kBlack, 3);
        }
    }
}

std::optional<PictureStamp> readPictureStamp(const uint8_t* bgr, int width, int height,
                                             size_t rowBytes) {
    if (!bgr || width < kBlocks * 4 || height <= kReadLine + 1) return std::nullopt;
    uint32_t bits = 0;
    for (int block = 0; block < kBlocks; ++block) {
        // The middle of the block, a few pixels wide, on two lines.
        const int centre = (2 * block + 1) * width / (2 * kBlocks);
        int sum = 0, count = 0;
        for (int y = kReadLine - 1; y <= kReadLine; ++y)
            for (int x = centre - 1; x <= centre + 1; ++x) {
                const uint8_t* pixel = bgr + size_t(y) * rowBytes + size_t(3 * x);
                sum += (pixel[0] + 6 * pixel[1] + 3 * pixel[2]) / 10;
                ++count;
            }
        if (sum / count > 128) bits |= 1u << block;
    }
    if (withCheck(bits & ((1u << (kChannelBits + kTimeBits)) - 1)) != bits) return std::nullopt;
    const int channel = int(bits & 3) - 1;
    if (channel < 0) return std::nullopt;
    return PictureStamp{channel, int64_t((bits >> kChannelBits) & (kTimeModulo - 1))};
}

namespace {

constexpr int kWhiteShade = 1, kBlackShade = 0, kEdgeShade = 2, kColour = -1;
// Rows on which a stamp found in a larger picture must read the same: more than a line of
// text or a row of tick marks is tall, less than a stamp shown at half size.
constexpr int kStampRowsToAgree = 4;

// A pixel's shade as the stamp draws it: white, black, the grey of a blurred edge between
// them, or a colour. Lossy coding and scaling move the shades a little, not the class.
int stampShade(const uint8_t* pixel) {
    const int low = std::min({pixel[0], pixel[1], pixel[2]});
    const int high = std::max({pixel[0], pixel[1], pixel[2]});
    if (high - low > 40) return kColour;
    if (low >= 180) return kWhiteShade;
    if (high <= 70) return kBlackShade;
    return kEdgeShade;
}

// The blocks of a candidate stamp at x0 with the given width on one row, or none when the
// middle of a block is not all white or all black (wrong width or start, or no stamp).
std::optional<uint32_t> blocksOnRow(const uint8_t* row, int x0, int width) {
    uint32_t bits = 0;
    for (int block = 0; block < kBlocks; ++block) {
        const int begin = x0 + block * width / kBlocks, end = x0 + (block + 1) * width / kBlocks;
        const int margin = (end - begin) / 4;
        const int shade = stampShade(row + 3 * (begin + margin));
        if (shade != kWhiteShade && shade != kBlackShade) return std::nullopt;
        for (int x = begin + margin; x < end - margin; ++x)
            if (stampShade(row + 3 * x) != shade) return std::nullopt;
        if (shade == kWhiteShade) bits |= 1u << block;
    }
    return bits;
}

std::optional<PictureStamp> stampOfBits(uint32_t bits) {
    if (withCheck(bits & ((1u << (kChannelBits + kTimeBits)) - 1)) != bits) return std::nullopt;
    const int channel = int(bits & 3) - 1;
    if (channel < 0) return std::nullopt;
    return PictureStamp{channel, int64_t((bits >> kChannelBits) & (kTimeModulo - 1))};
}

struct StampSpot {
    const uint8_t* bgr;
    int height;
    size_t rowBytes;
    const uint8_t* row(int y) const { return bgr + size_t(y) * rowBytes; }
};

// The channel's stamp at x0 with the given width, read alike on the rows from y down.
std::optional<PictureStamp> stampAt(const StampSpot& spot, int y, int x0, int width, int channel) {
    if (y + kStampRowsToAgree > spot.height) return std::nullopt;
    const auto bits = blocksOnRow(spot.row(y), x0, width);
    if (!bits) return std::nullopt;
    const auto stamp = stampOfBits(*bits);
    if (!stamp || stamp->channel != channel) return std::nullopt;
    for (int below = 1; below < kStampRowsToAgree; ++below)
        if (blocksOnRow(spot.row(y + below), x0, width) != bits) return std::nullopt;
    return stamp;
}

// Tries every start and width that fit a run of stamp shades on row y (the run may begin
// in a dark border and go on into the next pane's stamp): each change of shade as the left
// edge, widest first.
std::optional<PictureStamp> stampInRun(const StampSpot& spot, int y, int runStart, int runEnd,
                                       int channel) {
    const uint8_t* row = spot.row(y);
    for (int x0 = runStart; runEnd - x0 >= kBlocks * 4; ++x0) {
        if (x0 > runStart && stampShade(row + 3 * x0) == stampShade(row + 3 * (x0 - 1))) continue;
        for (int width = runEnd - x0; width >= kBlocks * 4; --width)
            if (const auto stamp = stampAt(spot, y, x0, width, channel)) return stamp;
    }
    return std::nullopt;
}

}  // namespace

std::optional<PictureStamp> findPictureStamp(const uint8_t* bgr, int width, int height,
                                             size_t rowBytes, int channel) {
    if (!bgr) return std::nullopt;
    const StampSpot spot{bgr, height, rowBytes};
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = spot.row(y);
        for (int x = 0; x < width;) {
            if (stampShade(row + 3 * x) == kColour) {
                ++x;
                continue;
            }
            int end = x;
            while (end < width && stampShade(row + 3 * end) != kColour)
                ++end;
            if (const auto stamp = stampInRun(spot, y, x, end, channel)) return stamp;
            x = end;
        }
    }
    return std::nullopt;
}

}  // namespace dl::samplecard

#include "samplecard/PictureStamp.h"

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

}  // namespace dl::samplecard

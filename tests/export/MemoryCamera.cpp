/*
 * Serves the frames of one JPEG-coded file pair as a camera source for the export workers, and
 * adds a plain libjpeg-turbo decoder and encoder. The pair is built in memory by buildVideoPair,
 * with a numbered test picture for each frame. rewind places a cursor at a time, and next advances
 * it and remembers the frame it returned. readRecord then cuts that frame's bytes from the pair's
 * data, so it belongs after a next.
 */
#include "MemoryCamera.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cstring>

#include "TestFrames.h"
#include "samplecard/SampleDrive.h"

namespace dl::test {

MemoryCamera::MemoryCamera(const MemoryCameraPlan& cameraPlan) {
    samplecard::VideoPairPlan pairPlan;
    pairPlan.start = cameraPlan.start;
    pairPlan.framesPerSecond = cameraPlan.framesPerSecond;
    pairPlan.frameCount = cameraPlan.frameCount;
    pairPlan.codecKind = 1;
    pairPlan.resolutionCode = uint8_t(cameraPlan.resolutionCode);
    pairPlan.pictures = [](const samplecard::PictureRequest& request) {
        return makeJpegFrame(request.width, request.height, request.frameIndex, 60);
    };
    pair_ = samplecard::buildVideoPair(pairPlan);
    // Indices are erased from the last listed one back, so with an ascending list each erase
    // leaves the positions still to come unchanged.
    for (auto it = cameraPlan.dropped.rbegin(); it != cameraPlan.dropped.rend(); ++it)
        pair_.entries.erase(pair_.entries.begin() + *it);
    rate_ = float(cameraPlan.framesPerSecond);
}

int64_t MemoryCamera::startMs() const {
    return samplecard::localMillisOf(pair_.entries.front().frame.time);
}

bool MemoryCamera::firstRecord(std::string& record) {
    if (pair_.entries.empty()) return false;
    const auto& entry = pair_.entries.front();
    record = pair_.data.substr(entry.offset, entry.size);
    return true;
}

// Stops on the last frame whose time is at or before startMs; a time before the first frame, or an
// empty pair, leaves the cursor at 0.
void MemoryCamera::rewind(int64_t startMs) {
    next_ = 0;
    while (next_ + 1 < pair_.entries.size() &&
           samplecard::localMillisOf(pair_.entries[next_ + 1].frame.time) <= startMs)
        ++next_;
}

bool MemoryCamera::next(CameraFrame& frame) {
    if (next_ >= pair_.entries.size()) return false;
    current_ = next_++;
    const auto& entry = pair_.entries[current_];
    frame.time = entry.frame.time;
    frame.timeMs = samplecard::localMillisOf(entry.frame.time);
    frame.frameType = entry.frame.frameType;
    return true;
}

bool MemoryCamera::readRecord(std::string& record) {
    const auto& entry = pair_.entries[current_];
    record = pair_.data.substr(entry.offset, entry.size);
    return true;
}

// Decodes into a BGR buffer sized for the given dimensions, with rows packed (pitch 0), using a
// new handle for each call.
bool TurboJpegDecoder::decode(const std::string& record, int width, int height) {
    tjhandle handle = tjInitDecompress();
    pixels_.assign(size_t(width) * height * 3, 0);
    int result = tjDecompress2(handle, reinterpret_cast<const unsigned char*>(record.data()),
                               record.size(), pixels_.data(), width, 0, height, TJPF_BGR, 0);
    tjDestroy(handle);
    width_ = width;
    height_ = height;
    return result == 0;
}

// Copies row y to rows 2y and 2y+1, so a 720×240 field becomes 720×480.
const uint8_t* TurboJpegDecoder::lineDoubled() {
    size_t row = size_t(width_) * 3;
    doubled_.resize(row * height_ * 2);
    for (int y = 0; y < height_; ++y) {
        std::memcpy(&doubled_[row * (2 * y)], &pixels_[row * y], row);
        std::memcpy(&doubled_[row * (2 * y + 1)], &pixels_[row * y], row);
    }
    return doubled_.data();
}

// Compresses with 4:2:0 chroma and keeps a copy of the output. Every call is counted, failed ones
// included, and the source record is unused.
bool TurboJpegEncoder::encode(const uint8_t* bgr, int width, int height, int quality,
                              const std::string&) {
    tjhandle handle = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long bytes = 0;
    int result =
        tjCompress2(handle, bgr, width, 0, height, TJPF_BGR, &jpeg, &bytes, TJSAMP_420, quality, 0);
    if (result == 0) jpeg_.assign(reinterpret_cast<char*>(jpeg), bytes);
    tjFree(jpeg);
    tjDestroy(handle);
    ++encodedCount;
    return result == 0;
}

}  // namespace dl::test

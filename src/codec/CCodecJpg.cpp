/*
 * Decodes JPEG images with TurboJPEG into a DecodedPicture as BGR, and encodes BGR pictures back
 * to JPEG. Decoding keeps copies of the image's leading APP0, APP1 and comment segments, each only
 * when it fits its size limit. Encoding compresses with the library, cuts off the library's own
 * leading segments and puts the source record's kept segments after a fresh start-of-image marker.
 * SaveJpeg line-doubles a single field before encoding and writes the file atomically.
 */
#include "codec/CCodecJpg.h"

#include <turbojpeg.h>

#include "platform/ProfileFile.h"
#include "platform/Trace.h"

namespace dl {
namespace {

// Segments of an image that fit their buffers, in the order they are written back.
struct SegmentSet {
    Segment app0, app1, comment;
};

Segment keptIfFits(const Segment& segment, size_t maxBytes) {
    // A segment over its limit is dropped whole and never cut short; a 3000-byte APP1 is over the
    // 2048 limit, so it gives the default Segment.
    return segment.length <= maxBytes ? segment : Segment{};
}

SegmentSet boundedSegments(const uint8_t* image, size_t length) {
    const LeadingSegments found = walkLeadingSegments(image, length);
    return {keptIfFits(found.app0, CCodecJpg::kApp0MaxBytes),
            keptIfFits(found.app1, CCodecJpg::kApp1MaxBytes),
            keptIfFits(found.comment, CCodecJpg::kCommentMaxBytes)};
}

void copySegment(const uint8_t* image, const Segment& segment, std::vector<uint8_t>& into) {
    into.assign(image + segment.offset, image + segment.offset + segment.length);
}

void appendSegment(const uint8_t* image, const Segment& segment, std::vector<uint8_t>& into) {
    into.insert(into.end(), image + segment.offset, image + segment.offset + segment.length);
}

bool startsAsJpeg(const uint8_t* bytes, size_t length) {
    // This checks for the JPEG start-of-image marker, the bytes FF D8.
    return bytes && length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
}

}  // namespace

CCodecJpg::CCodecJpg() {
    // Either handle may stay null. Decode then fails through GetSize, and compress refuses to run.
    decompressor_ = tjInitDecompress();
    if (!decompressor_) DL_TRACE("Fail to create Jpeg Decoder");
    compressor_ = tjInitCompress();
    if (!compressor_) DL_TRACE("Fail to create Jpeg Encoder");
}

CCodecJpg::~CCodecJpg() {
    if (decompressor_) tjDestroy(decompressor_);
    if (compressor_) tjDestroy(compressor_);
}

PlayPace CCodecJpg::playPace() const {
    // Without a source the pace is kStillPace.
    return playPaceSource_ ? playPaceSource_->playPace() : kStillPace;
}

// After a failed call the library's decompressor may stay in its failed state and refuse
// every later image, so it is replaced by a fresh one. Its error code cannot tell: an error
// that follows a warning in the same image is reported as a warning.
void CCodecJpg::renewDecompressor() const {
    if (decompressor_) tjDestroy(decompressor_);
    decompressor_ = tjInitDecompress();
    if (!decompressor_) DL_TRACE("Fail to create Jpeg Decoder");
}

bool CCodecJpg::GetSize(const uint8_t* jpeg, size_t length, int& width, int& height) const {
    int w = 0, h = 0, subsampling = 0, colourspace = 0;
    bool read = false;
    if (decompressor_ && jpeg && length > 0) {
        const int result =
            tjDecompressHeader3(decompressor_, jpeg, length, &w, &h, &subsampling, &colourspace);
        // The handle is renewed on any header error, so a bad image does not spoil the next call.
        if (result != 0) renewDecompressor();
        // The library can report success with a zero side, and that is treated as unreadable too.
        read = result == 0 && w > 0 && h > 0;
    }
    width = read ? w : picture_.width();
    height = read ? h : picture_.height();
    return read;
}

bool CCodecJpg::Decode(const uint8_t* jpeg, size_t length) {
    if (!startsAsJpeg(jpeg, length)) return false;
    const SegmentSet segments = boundedSegments(jpeg, length);
    copySegment(jpeg, segments.app0, app0_);
    copySegment(jpeg, segments.app1, app1_);
    // The segments are replaced before the size check, so an image that later fails to decode
    // still replaces the previous segments.
    copySegment(jpeg, segments.comment, comment_);

    int width = 0, height = 0;
    if (!GetSize(jpeg, length, width, height)) return false;
    // The header is checked before any memory is sized by it, so a 5000 × 100 header is refused.
    if (width > kMaxSide || height > kMaxSide) return false;
    if (width != picture_.width() || height != picture_.height())
        picture_.resize(width, height, static_cast<size_t>(width) * 3);
    const int result = tjDecompress2(decompressor_, jpeg, length, picture_.decodeTarget(), width,
                                     static_cast<int>(picture_.rowBytes()), height, TJPF_BGR, 0);
    if (result == 0) return true;
    // A warning (such as a truncated image) still leaves a usable picture.
    const bool usable = tjGetErrorCode(decompressor_) == TJERR_WARNING;
    renewDecompressor();
    return usable;
}

const uint8_t* CCodecJpg::GetPicture() {
    // Null until an image has been decoded.
    if (picture_.empty()) return nullptr;
    return picture_.picture(options_, playPace());
}

bool CCodecJpg::RenderPicture(uint8_t* target, int width, int height, size_t rowBytes,
                              int bytesPerPixel) {
    return picture_.render(options_, playPace(), target, width, height, rowBytes, bytesPerPixel);
}

const uint8_t* CCodecJpg::GetLineDoubled() {
    if (picture_.empty()) return nullptr;
    return picture_.lineDoubled(options_, playPace());
}

bool CCodecJpg::compress(const uint8_t* bgrPicture, int width, int height, int quality) {
    if (!compressor_ || !bgrPicture || width <= 0 || height <= 0) return false;
    unsigned char* output = nullptr;
    unsigned long outputBytes = 0;
    // The input rows are tightly packed at width × 3 bytes, and the chroma is 4:2:0.
    const int result = tjCompress2(compressor_, bgrPicture, width, width * 3, height, TJPF_BGR,
                                   &output, &outputBytes, TJSAMP_420, quality, 0);
    if (result == 0 && output) compressed_.assign(output, output + outputBytes);
    tjFree(output);
    // Output of two bytes or fewer would be no more than the start-of-image marker.
    return result == 0 && outputBytes > 2;
}

bool CCodecJpg::EncodeWithSegments(const uint8_t* sourceRecord, size_t sourceLength, int width,
                                   int height, const uint8_t* bgrPicture, int quality) {
    // Cleared first, so after any failure encodedLength() is 0.
    encBuffer_.clear();
    if (!compress(bgrPicture, width, height, quality)) return false;
    // restStart is where the library's leading segments end, and the compressed data to keep
    // begins there.
    const size_t restStart = walkLeadingSegments(compressed_.data(), compressed_.size()).end;
    const SegmentSet source = startsAsJpeg(sourceRecord, sourceLength)
                                  ? boundedSegments(sourceRecord, sourceLength)
                                  : SegmentSet{};
    // The new image starts with its own start-of-image marker, then the source's APP0, APP1 and
    // comment in that order, then the library's remaining data.
    encBuffer_ = {0xFF, 0xD8};
    appendSegment(sourceRecord, source.app0, encBuffer_);
    appendSegment(sourceRecord, source.app1, encBuffer_);
    appendSegment(sourceRecord, source.comment, encBuffer_);
    encBuffer_.insert(encBuffer_.end(), compressed_.begin() + restStart, compressed_.end());
    return true;
}

bool CCodecJpg::SaveJpeg(int height, int width, const uint8_t* bgrPicture,
                         const uint8_t* sourceRecord, size_t sourceLength,
                         const std::string& path) {
    if (!bgrPicture || width <= 0 || height <= 0) return false;
    std::vector<uint8_t> doubled;
    // A single field is wider than twice its height: a 720 × 240 field (480 < 720) is doubled to
    // 720 × 480, while a 720 × 576 picture is left as it is.
    if (2 * height < width) {
        doubled.resize(static_cast<size_t>(width) * 3 * height * 2);
        doubleLines(bgrPicture, doubled.data(), static_cast<size_t>(width) * 3, height);
        bgrPicture = doubled.data();
        height *= 2;
    }
    if (!EncodeWithSegments(sourceRecord, sourceLength, width, height, bgrPicture, kStillQuality))
        return false;
    // The result is written only when encoding succeeded, so a failed encode leaves the existing
    // file alone.
    return writeFileAtomically(path, std::string(encBuffer_.begin(), encBuffer_.end()));
}

}  // namespace dl

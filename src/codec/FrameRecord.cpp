/*
 * Reads the marker segments at the head of a frame record or JPEG image by following the two-byte
 * markers and their big-endian length fields. walkLeadingSegments records where the APP0, APP1 and
 * comment segments lie after the start marker. pictureSizeOfRecord walks past the start, APP0 and
 * APP1 segments to the comment segment and maps the byte a fixed distance after its marker to a
 * picture size. findRecordComment finds the comment by scanning instead of walking. All three
 * measure segments through segmentLengthAt, which never reads past the given length.
 */
#include "codec/FrameRecord.h"

namespace dl {
namespace {

constexpr uint8_t kMarker = 0xFF;
constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kApp0 = 0xE0;
constexpr uint8_t kApp1 = 0xE1;
constexpr uint8_t kComment = 0xFE;
// The resolution byte lies this far after the comment marker (frame header offset 14).
constexpr size_t kResolutionAfterComment = 18;
constexpr size_t kCommentSearchBytes = 32;

size_t bigEndian16(const uint8_t* bytes) {
    // Most significant byte first: bytes 01 02 give 258.
    return (size_t{bytes[0]} << 8) | bytes[1];
}

// Length L + 2 of the segment at pos, or 0 when its length field is missing.
size_t segmentLengthAt(const uint8_t* image, size_t length, size_t pos) {
    // A length field of L gives L + 2, marker included, so a present field yields at least 2 and 0
    // can only mean the field does not fit; e.g. FF E0 00 10 gives 18.
    if (pos + 4 > length) return 0;
    return bigEndian16(image + pos + 2) + 2;
}

}  // namespace

LeadingSegments walkLeadingSegments(const uint8_t* image, size_t length) {
    LeadingSegments found;
    size_t pos = 2;
    // Starts after FF D8 at offset 2 and takes at most three segments, each of which must begin
    // with FF.
    for (int i = 0; i < 3 && pos + 4 <= length && image[pos] == kMarker; ++i) {
        const uint8_t kind = image[pos + 1];
        Segment* slot = kind == kApp0      ? &found.app0
                        : kind == kApp1    ? &found.app1
                        : kind == kComment ? &found.comment
                                           : nullptr;
        if (!slot) break;
        const size_t segmentLength = segmentLengthAt(image, length, pos);
        // A length under 4 (a length field below 2) would not step past the field itself, and a
        // segment running past the end is not taken; either stops the walk with end at that
        // segment.
        if (segmentLength < 4 || pos + segmentLength > length) break;
        // A second segment of the same kind is stepped over, but the first one found is kept.
        if (!slot->present()) *slot = {pos, segmentLength};
        pos += segmentLength;
    }
    found.end = pos;
    return found;
}

PictureSize pictureSizeForCode(int resolutionCode) {
    switch (resolutionCode) {
        case 2:
            return {360, 240};
        case 3:
            return {720, 240};
        case 130:
            return {360, 288};
        case 131:
            return {720, 288};
        case 132:
            return {720, 576};
        default:
            return {720, 480};
    }
}

PictureSize pictureSizeOfRecord(const uint8_t* record, size_t length) {
    size_t pos = 0;
    // At most four markers: FF D8, then APP0 or APP1 segments, then the comment; any other marker
    // or a missing length ends the walk with the default 720 × 480.
    for (int i = 0; i < 4 && pos + 2 <= length && record[pos] == kMarker; ++i) {
        const uint8_t kind = record[pos + 1];
        if (kind == kStartOfImage) {
            pos += 2;
        } else if (kind == kApp0 || kind == kApp1) {
            const size_t segmentLength = segmentLengthAt(record, length, pos);
            if (segmentLength == 0) break;
            pos += segmentLength;
        } else if (kind == kComment) {
            // The resolution byte must lie inside the record: with the comment at offset 20,
            // length must exceed 38.
            if (pos + kResolutionAfterComment >= length) break;
            return pictureSizeForCode(record[pos + kResolutionAfterComment]);
        } else {
            break;
        }
    }
    return {};
}

Segment findRecordComment(const uint8_t* record, size_t length) {
    // Only markers starting in the first 32 bytes (or the whole record if shorter) count; the
    // first FF FE found decides, and if its segment is cut short the result is absent rather than
    // a later match.
    const size_t limit = length < kCommentSearchBytes ? length : kCommentSearchBytes;
    for (size_t pos = 0; pos + 1 < limit; ++pos) {
        if (record[pos] != kMarker || record[pos + 1] != kComment) continue;
        const size_t segmentLength = segmentLengthAt(record, length, pos);
        if (segmentLength < 4 || pos + segmentLength > length) return {};
        return {pos, segmentLength};
    }
    return {};
}

}  // namespace dl

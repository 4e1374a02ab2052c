#pragma once
// Reading the leading segments of a frame record or JPEG image: the APP0, APP1 and comment
// segments, the picture size coded in the frame header, and where the MPEG-4 stream starts.
// Every read is bounded by the given length.

#include <cstddef>
#include <cstdint>

namespace dl {

struct PictureSize {
    int width = 720;
    int height = 480;
    bool operator==(const PictureSize&) const = default;
};

// A segment of an image: offset of its marker and its length including marker and length
// field (L + 2); length 0 when absent.
struct Segment {
    size_t offset = 0;
    size_t length = 0;
    bool present() const { return length != 0; }
};

// The APP0, APP1 and comment segments among the (at most three) segments that follow FF D8;
// the walk stops at the first other marker and at a segment that runs past the end.
struct LeadingSegments {
    Segment app0, app1, comment;
    size_t end = 2;  // first byte after the segments taken
};
LeadingSegments walkLeadingSegments(const uint8_t* image, size_t length);

// Size of a picture code of the frame header (2, 3, 4, 130, 131, 132; else 720 × 480).
PictureSize pictureSizeForCode(int resolutionCode);
// The picture size a frame record declares in the resolution byte of its frame header.
PictureSize pictureSizeOfRecord(const uint8_t* record, size_t length);

// The comment segment whose marker lies within the first 32 bytes, or an absent segment.
Segment findRecordComment(const uint8_t* record, size_t length);

}  // namespace dl

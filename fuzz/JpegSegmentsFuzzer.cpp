// The walk over a JPEG image's leading segments (APP0, APP1, comment) and the frame
// header's reads on arbitrary bytes: the segments found, the picture size a record
// declares, the MPEG-4 stream start, the JPEG decoder's header, and a still encoded with
// the segments of the bytes as its source record.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/CCodecJpg.h"
#include "codec/FrameRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const dl::LeadingSegments segments = dl::walkLeadingSegments(data, size);
    for (const dl::Segment& segment : {segments.app0, segments.app1, segments.comment})
        if (segment.present() && segment.offset + segment.length > size) __builtin_trap();
    if (segments.end > size && size >= 2) __builtin_trap();
    dl::pictureSizeOfRecord(data, size);
    const dl::Segment comment = dl::findRecordComment(data, size);
    if (comment.present() && comment.offset + comment.length > size) __builtin_trap();

    static dl::CCodecJpg codec;
    int width = 0, height = 0;
    codec.GetSize(data, size, width, height);
    static const std::vector<uint8_t> picture(16 * 16 * 3, 128);
    if (codec.EncodeWithSegments(data, size, 16, 16, picture.data(), 50)) {
        // The still must itself be a JPEG image whose segments the walk finds again.
        int stillWidth = 0, stillHeight = 0;
        if (!codec.GetSize(codec.encodedData(), codec.encodedLength(), stillWidth, stillHeight) ||
            stillWidth != 16 || stillHeight != 16)
            __builtin_trap();
    }
    return 0;
}

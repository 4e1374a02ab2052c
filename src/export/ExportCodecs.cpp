/*
 * Adapts the codec bindings to the export's FrameDecoder and FrameEncoder interfaces. The MPEG-4
 * decoder sets the codec's options and play pace once, at construction. It then decodes into the
 * codec's buffers and copies padded rows into its own tight buffer. The MPEG-4 encoder pads rows
 * out to the codec's stride when they differ. The JPEG decoder also insists on the expected
 * picture size. The JPEG encoder passes the source record along with each picture. decoderFor
 * picks between the two decoders by codec kind.
 */
#include "export/ExportCodecs.h"

#include <xvid.h>

#include <cstring>

#include "codec/PictureFilters.h"

namespace dl {

const Mpeg4FrameDecoder::UnfilteredPace Mpeg4FrameDecoder::kUnfilteredPace;

Mpeg4FrameDecoder::Mpeg4FrameDecoder(CCodecMpeg4& codec, PictureOptions viewerOptions)
    : codec_(codec) {
    // The automatic de-interlace setting is turned into the mode used for a still picture. This
    // happens here because the pace handed to the codec carries no de-interlace choice.
    if (viewerOptions.deInterlace == 99)
        viewerOptions.deInterlace = deinterlaceModeFor(99, kStillPace);
    codec_.setOptions(viewerOptions);
    // kUnfilteredPace is a static object, so the pointer the codec keeps stays valid.
    codec_.setPlayPaceSource(&kUnfilteredPace);
}

bool Mpeg4FrameDecoder::decode(const std::string& record, int width, int height) {
    return codec_.Decode(width, height, reinterpret_cast<const uint8_t*>(record.data()),
                         record.size());
}

// Rows are handed back as they are when they are null or already exactly width × 3 bytes.
// Otherwise the first width × 3 bytes of each line are copied into packed_. At width 720, that
// keeps 2160 bytes of each codec row.
const uint8_t* Mpeg4FrameDecoder::packed(const uint8_t* rows, int lines) {
    size_t rowBytes = size_t(codec_.decWidth()) * 3;
    if (rows == nullptr || codec_.rowBytes() == rowBytes) return rows;
    packed_.resize(rowBytes * size_t(lines));
    for (int y = 0; y < lines; ++y)
        std::memcpy(&packed_[rowBytes * size_t(y)], rows + codec_.rowBytes() * size_t(y), rowBytes);
    return packed_.data();
}

const uint8_t* Mpeg4FrameDecoder::picture() {
    return packed(codec_.GetPicture(), codec_.decHeight());
}

const YuvPlanes* Mpeg4FrameDecoder::planes() {
    return codec_.decodedPlanes();
}

const uint8_t* Mpeg4FrameDecoder::lineDoubled() {
    // A line-doubled field has twice the decoded height in lines.
    return packed(codec_.GetLineDoubled(), 2 * codec_.decHeight());
}

bool Mpeg4FrameEncoder::encode(const uint8_t* bgr, int width, int height, int quality,
                               const std::string&) {
    size_t rowBytes = size_t(width) * 3;
    size_t stride = CCodecMpeg4::strideFor(width);
    // Rows already at the codec's stride are passed straight through. Otherwise they are copied
    // into zero-filled rows of stride bytes.
    if (stride == rowBytes) return codec_.Encode(bgr, width, height, quality, false);
    padded_.assign(stride * size_t(height), 0);
    for (int y = 0; y < height; ++y)
        std::memcpy(&padded_[stride * size_t(y)], bgr + rowBytes * size_t(y), rowBytes);
    return codec_.Encode(padded_.data(), width, height, quality, false);
}

bool Mpeg4FrameEncoder::keyFrame() const {
    // Only an I-VOP, which decodes on its own, counts as a key frame.
    return codec_.encodedType() == XVID_TYPE_IVOP;
}

bool JpegFrameDecoder::decode(const std::string& record, int width, int height) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(record.data());
    // A JPEG that decodes but differs from the stored size is treated as a failure.
    return codec_.Decode(bytes, record.size()) && codec_.width() == width &&
           codec_.height() == height;
}

bool JpegFrameEncoder::encode(const uint8_t* bgr, int width, int height, int quality,
                              const std::string& sourceRecord) {
    // The source record's bytes go to the codec along with the picture, so its segments can be
    // carried over.
    return codec_.EncodeWithSegments(reinterpret_cast<const uint8_t*>(sourceRecord.data()),
                                     sourceRecord.size(), width, height, bgr, quality);
}

FrameDecoder& decoderFor(CodecKind codecKind, JpegFrameDecoder& jpeg, Mpeg4FrameDecoder& mpeg4) {
    // Any kind other than Jpeg gets the MPEG-4 decoder.
    if (codecKind == CodecKind::Jpeg) return jpeg;
    return mpeg4;
}

}  // namespace dl

#include "codec/CCodecMpeg4.h"

#include <xvid.h>

#include <algorithm>
#include <cstring>

#include "codec/FrameRecord.h"
#include "platform/Trace.h"

namespace dl {
namespace {

constexpr int kEncoderProfile = 3;
constexpr int kFrameRateBase = 30;
constexpr int kMaxKeyInterval = 30;
constexpr int kMotionSearch = 1;

bool isLibraryError(int result) {
    return result < 0;
}

bool startsWithStartCode(const uint8_t* bytes, size_t length) {
    return length >= 3 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 1;
}

constexpr uint8_t kVopStartCode = 0xB6;
constexpr int kKeyVop = 0;

// The coding type of the stream's first picture (VOP): 0 key, 1 predicted, 2 bidirectional,
// 3 sprite; -1 without one.
int firstVopCodingType(const uint8_t* bytes, size_t length) {
    for (size_t at = 0; at + 4 < length; ++at) {
        if (startsWithStartCode(bytes + at, 3) && bytes[at + 3] == kVopStartCode)
            return bytes[at + 4] >> 6;
    }
    return -1;
}

}  // namespace

CCodecMpeg4::CCodecMpeg4(std::string libraryName) : libraryName_(std::move(libraryName)) {}

CCodecMpeg4::~CCodecMpeg4() {
    Release();
    destroyEncoder();
}

PlayPace CCodecMpeg4::playPace() const {
    return playPaceSource_ ? playPaceSource_->playPace() : kStillPace;
}

size_t CCodecMpeg4::strideFor(int width) {
    return ((static_cast<size_t>(width) * 24 + 31) / 8) & ~size_t{3};
}

int CCodecMpeg4::quantiserForQuality(int quality) {
    // 12.0 − 0.09 × quality in hundredths, truncated toward zero.
    const int quant = (1200 - 9 * quality) / 100;
    return std::clamp(quant, 1, 31);
}

bool CCodecMpeg4::InitDecoder(int width, int height) {
    Release();
    if (width <= 0 || height <= 0) return false;
    if (!decLibrary_.load(libraryName_)) return false;
    xvid_dec_create_t create{};
    create.version = kXvidStructVersion;
    create.width = width;
    create.height = height;
    if (isLibraryError(decLibrary_.decore(nullptr, XVID_DEC_CREATE, &create, nullptr)) ||
        !create.handle) {
        DL_TRACE("Fail to create Mpeg4 Decoder");
        decLibrary_.unload();
        return false;
    }
    decHandle_ = create.handle;
    interlacedStream_ = false;
    keyPictureDecoded_ = false;
    DL_TRACE("Init Mpeg4 Decoder: w:%d, h:%d", width, height);
    picture_.resize(width, height, strideFor(width));
    return true;
}

void CCodecMpeg4::Release() {
    if (decHandle_) decLibrary_.decore(decHandle_, XVID_DEC_DESTROY, nullptr, nullptr);
    decHandle_ = nullptr;
    decLibrary_.unload();
    picture_.release();
}

bool CCodecMpeg4::Decode(int width, int height, const uint8_t* record, size_t recordLength) {
    if (!decHandle_ || width != picture_.width() || height != picture_.height()) {
        if (!InitDecoder(width, height)) return false;
    }
    const Segment comment = findRecordComment(record, recordLength);
    if (!comment.present()) return false;
    commentLength_ = std::min(comment.length, kCommentBufferBytes);
    std::memcpy(comment_.data(), record + comment.offset, commentLength_);

    const size_t streamStart = comment.offset + comment.length;
    if (!startsWithStartCode(record + streamStart, recordLength - streamStart)) {
        DL_TRACE("Bad mpeg4 stream");
        return false;
    }
    // Deblocking, when the picture is taken, is ours: the library's post-filter costs many
    // times the decoding itself.
    const size_t streamLength = recordLength - streamStart;
    return decodeStream(paddedStream(record + streamStart, streamLength), streamLength);
}

// Zeros after each stream handed to the library. It reads its bit stream ahead by words
// and, in a stream cut short, goes on through the picture's remaining macroblocks past the
// end; on zero bits their codes end at once, so it reads a few bytes past at most.
constexpr size_t kStreamPaddingBytes = 64;

const uint8_t* CCodecMpeg4::paddedStream(const uint8_t* stream, size_t length) {
    if (paddedStream_.size() < length + kStreamPaddingBytes)
        paddedStream_.resize(length + kStreamPaddingBytes, 0);
    std::memcpy(paddedStream_.data(), stream, length);
    if (paddedStreamLength_ > length)
        std::memset(paddedStream_.data() + length, 0, paddedStreamLength_ - length);
    paddedStreamLength_ = length;
    return paddedStream_.data();
}

// One library call consumes one unit (a VOL header or a VOP): call again until a picture
// has come out or the bytes are used up. A VOL of another size than the decoder's would make
// the library write past our buffer, so such a stream is refused and the decoder renewed.
bool CCodecMpeg4::decodeStream(const uint8_t* stream, size_t length) {
    // Before its first key picture the library predicts from reference pictures it never
    // wrote: the picture would be made of whatever its memory held.
    if (!keyPictureDecoded_ && firstVopCodingType(stream, length) > kKeyVop) {
        DL_TRACE("Mpeg4 predicted picture without its key picture");
        return false;
    }
    xvid_dec_frame_t frame{};
    frame.version = kXvidStructVersion;
    frame.general = XVID_LOWDELAY;
    // The library writes planar 4:2:0 into our planes; converting that ourselves is much
    // faster than its BGR output and weaves the fields on the way.
    const YuvPlanes planes = picture_.yuvTarget();
    frame.output.csp = XVID_CSP_PLANAR;
    frame.output.plane[0] = planes.y;
    frame.output.plane[1] = planes.u;
    frame.output.plane[2] = planes.v;
    frame.output.stride[0] = planes.yStride;
    frame.output.stride[1] = frame.output.stride[2] = planes.uvStride;
    while (length > 0) {
        xvid_dec_stats_t stats{};
        stats.version = kXvidStructVersion;
        frame.bitstream = const_cast<uint8_t*>(stream);
        frame.length = static_cast<int>(std::min<size_t>(length, INT32_MAX));
        const int used = decLibrary_.decore(decHandle_, XVID_DEC_DECODE, &frame, &stats);
        if (isLibraryError(used)) return false;
        if (stats.type > 0) {
            keyPictureDecoded_ = keyPictureDecoded_ || stats.type == XVID_TYPE_IVOP;
            keepQuantisers(stats.data.vop.qscale, stats.data.vop.qscale_stride);
            picture_.yuvWritten(interlacedStream_);
            return true;
        }
        if (stats.type == XVID_TYPE_VOL) {
            if (stats.data.vol.width != picture_.width() ||
                stats.data.vol.height != picture_.height()) {
                DL_TRACE("Bad mpeg4 stream");
                InitDecoder(picture_.width(), picture_.height());
                return false;
            }
            interlacedStream_ = (stats.data.vol.general & XVID_VOL_INTERLACING) != 0;
        }
        if (used == 0) return false;
        const size_t consumed = std::min<size_t>(static_cast<size_t>(used), length);
        stream += consumed;
        length -= consumed;
    }
    return false;
}

void CCodecMpeg4::keepQuantisers(const int* values, int stride) {
    QuantiserTable& table = picture_.quantisers();
    table.columns = (picture_.width() + 15) / 16;
    table.rows = (picture_.height() + 15) / 16;
    if (!values || stride < table.columns) {
        table.values.clear();  // nothing to deblock by
        return;
    }
    table.values.resize(static_cast<size_t>(table.columns) * static_cast<size_t>(table.rows));
    for (int row = 0; row < table.rows; ++row)
        for (int column = 0; column < table.columns; ++column)
            table.values[static_cast<size_t>(row * table.columns + column)] =
                static_cast<uint8_t>(std::clamp(values[row * stride + column], 1, 31));
}

const uint8_t* CCodecMpeg4::GetPicture() {
    if (picture_.empty()) return nullptr;
    return picture_.picture(options_, playPace());
}

bool CCodecMpeg4::RenderPicture(uint8_t* target, int width, int height, size_t rowBytes,
                                int bytesPerPixel) {
    return picture_.render(options_, playPace(), target, width, height, rowBytes, bytesPerPixel);
}

const uint8_t* CCodecMpeg4::GetLineDoubled() {
    if (picture_.empty()) return nullptr;
    return picture_.lineDoubled(options_, playPace());
}

bool CCodecMpeg4::createEncoder(int width, int height) {
    if (!encLibrary_.load(libraryName_)) return false;
    xvid_enc_create_t create{};
    create.version = kXvidStructVersion;
    create.profile = kEncoderProfile;
    create.width = width;
    create.height = height;
    create.num_threads = 1;
    create.fbase = kFrameRateBase;
    create.max_key_interval = kMaxKeyInterval;
    create.bquant_ratio = 100;
    create.bquant_offset = 100;
    if (isLibraryError(encLibrary_.encore(nullptr, XVID_ENC_CREATE, &create, nullptr)) ||
        !create.handle) {
        DL_TRACE("Fail to create Mpeg4 Encoder");
        return false;
    }
    encHandle_ = create.handle;
    encWidth_ = width;
    encHeight_ = height;
    // A frame never needs more than its raw size; keep at least the usual 500000 bytes.
    encBuffer_.assign(std::max(kEncodeBufferBytes, 4 * static_cast<size_t>(width) * height), 0);
    return true;
}

void CCodecMpeg4::destroyEncoder() {
    if (encHandle_) encLibrary_.encore(encHandle_, XVID_ENC_DESTROY, nullptr, nullptr);
    encHandle_ = nullptr;
    encWidth_ = encHeight_ = 0;
    encBuffer_ = {};
    encLibrary_.unload();
}

bool CCodecMpeg4::Encode(const uint8_t* bgrPicture, int width, int height, int quality,
                         bool forceKey) {
    encLength_ = 0;
    if (!bgrPicture || width <= 0 || height <= 0) return false;
    if (encHandle_ && (width != encWidth_ || height != encHeight_)) destroyEncoder();
    if (!encHandle_ && !createEncoder(width, height)) return false;

    xvid_enc_frame_t frame{};
    frame.version = kXvidStructVersion;
    frame.par = XVID_PAR_11_VGA;
    frame.par_width = 1;
    frame.par_height = 1;
    frame.fincr = 1;
    frame.vop_flags = XVID_VOP_HALFPEL;
    frame.motion = kMotionSearch;
    frame.input.csp = XVID_CSP_BGR;
    frame.input.plane[0] = const_cast<uint8_t*>(bgrPicture);
    frame.input.stride[0] = static_cast<int>(strideFor(width));
    frame.type = forceKey ? XVID_TYPE_IVOP : XVID_TYPE_AUTO;
    frame.quant = quantiserForQuality(quality);
    frame.bitstream = encBuffer_.data();
    frame.length = -1;
    xvid_enc_stats_t stats{};
    stats.version = kXvidStructVersion;
    if (isLibraryError(encLibrary_.encore(encHandle_, XVID_ENC_ENCODE, &frame, &stats)))
        return false;
    encLength_ = static_cast<size_t>(std::max(stats.length, 0));
    encType_ = stats.type;
    return true;
}

}  // namespace dl

/*
 * Makes real encoded pictures for sample-card frames. A request's picture is a moving test pattern
 * with its caption, a machine-readable stamp of channel and time, and any decoration. Tall
 * pictures are then stacked into fields and encoded as MPEG-4 or JPEG. codecPictures returns a
 * PictureSource whose copies share one Encoders object, so each channel's MPEG-4 encoder sees that
 * channel's pictures in request order.
 */
#include "samplecard/CodecPictures.h"

#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "codec/CCodecJpg.h"
#include "codec/CCodecMpeg4.h"
#include "codec/TestPattern.h"
#include "samplecard/PictureStamp.h"
#include "samplecard/SampleDrive.h"

namespace dl::samplecard {
namespace {

constexpr int kJpegQuality = 75;
constexpr int kChannels = 3;

// One MPEG-4 encoder per channel index 0 to 2, so predicted frames follow their own channel, and
// one JPEG encoder for all channels.
struct Encoders {
    std::array<CCodecMpeg4, kChannels> mpeg4;
    CCodecJpg jpeg;
};

// The picture as the recorder stores it: tall pictures as two stacked fields.
BgrPicture storedPicture(const PictureRequest& request, const PictureDecoration& decoration) {
    BgrPicture frame = sourcePicture(request, decoration);
    // The decoration is already in the frame, so it is stacked with the frame.
    return request.height >= kFieldStackedMinHeight ? stackFields(frame) : frame;
}

std::string encodeMpeg4(CCodecMpeg4& encoder, const PictureRequest& request, int quality,
                        const PictureDecoration& decoration) {
    const BgrPicture picture = storedPicture(request, decoration);
    if (!encoder.Encode(picture.pixels.data(), picture.width, picture.height, quality,
                        request.keyFrame))
        throw std::runtime_error("MPEG-4 encoding failed (is libxvidcore installed?)");
    return std::string(reinterpret_cast<const char*>(encoder.encodedData()),
                       encoder.encodedLength());
}

std::string encodeJpeg(CCodecJpg& encoder, const PictureRequest& request,
                       const PictureDecoration& decoration) {
    const BgrPicture picture = storedPicture(request, decoration);
    if (!encoder.EncodeWithSegments(nullptr, 0, picture.width, picture.height,
                                    picture.pixels.data(), kJpegQuality))
        throw std::runtime_error("JPEG encoding failed");
    return std::string(reinterpret_cast<const char*>(encoder.encodedData()),
                       encoder.encodedLength());
}

}  // namespace

std::string pictureCaption(const PictureRequest& request) {
    char caption[48];
    std::snprintf(caption, sizeof caption, "CH%d %02u:%02u:%02u.%03u", request.channel + 1,
                  request.time.wHour, request.time.wMinute, request.time.wSecond,
                  request.time.wMilliseconds);
    return caption;
}

BgrPicture sourcePicture(const PictureRequest& request, const PictureDecoration& decoration) {
    // Offsets channels by seven pattern frames, e.g. channel 2 at frame 3 draws pattern frame 17.
    const int frameNumber = request.frameIndex + 7 * request.channel;
    BgrPicture picture =
        makeTestPattern(request.width, request.height, frameNumber, pictureCaption(request));
    // The stamp goes on after the pattern and caption, and the decoration last, so a decoration
    // can cover either.
    drawPictureStamp(picture.pixels.data(), picture.width, picture.height, picture.rowBytes(),
                     request.channel, localMillisOf(request.time));
    if (decoration) decoration(picture, request);
    return picture;
}

SampleCardOptions smallPictureCard() {
    SampleCardOptions options;
    options.pictures = codecPictures();
    options.framesPerSecond = 4;
    // Code 2 maps to 360×240 in pictureSizeOfResolution.
    options.resolutionCode = 2;
    return options;
}

PictureSource codecPictures(int mpeg4Quality, PictureDecoration decoration) {
    auto encoders = std::make_shared<Encoders>();
    return [encoders, mpeg4Quality, decoration](const PictureRequest& request) {
        // Kind 1 goes to the single JPEG encoder; every other kind is encoded as MPEG-4.
        if (request.codecKind == 1) return encodeJpeg(encoders->jpeg, request, decoration);
        const int channel =
            request.channel >= 0 && request.channel < kChannels ? request.channel : 0;
        return encodeMpeg4(encoders->mpeg4[channel], request, mpeg4Quality, decoration);
    };
}

}  // namespace dl::samplecard

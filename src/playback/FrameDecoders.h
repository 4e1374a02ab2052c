#pragma once
// The decoders of the loaded drives: one MPEG-4 decoder per channel (predicted frames need
// their channel's history) and one JPEG decoder, plus each channel's last shown picture
// (kept for stills).

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "codec/CCodecJpg.h"
#include "codec/CCodecMpeg4.h"
#include "formats/FrameInfo.h"
#include "playback/PlaybackLinks.h"

namespace dl {

struct ShownPicture {
    std::vector<uint8_t> bgr;  // width × bytesPerPixel bytes per row
    int width = 0;
    int height = 0;
    int bytesPerPixel = 3;  // 3: BGR24; 4: B, G, R, 255 (a pane's shape)
    bool empty() const { return width == 0; }
};

class CDriveRecChannel;

// The data of one of a channel's frames as its pane shows it: the frame entry, its file and
// its number counted across the channel's files. No picture yet.
PaneFrame paneFrameOf(const CDriveRecChannel& channel, int fileIndex, int frameIndex,
                      int driveIndex);
// The picture's rows in a pane frame.
void attachPicture(PaneFrame& frame, const ShownPicture& picture);

class FrameDecoders {
  public:
    FrameDecoders();
    // The viewer's Deblock and DeInterlace settings and where the play pace comes from
    // (the automatic de-interlacing and the deblocking follow it); none: stopped.
    void setOptions(const PictureOptions& options, const PlayPaceSource* pace);
    // Decodes a record of the given coding for a channel; the picture (field pictures
    // line-doubled), in the shape asked for, is then shown(channel). False on a decoder
    // failure or another coding.
    bool decode(int channel, CodecKind codecKind, const uint8_t* record, size_t length,
                PictureShape shape = {});
    // Feeds an MPEG-4 record to the channel's decoder without keeping the picture.
    bool feed(int channel, const uint8_t* record, size_t length);
    const ShownPicture& shown(int channel) const { return shown_.at(size_t(channel)); }
    // Hands the channel's shown picture over; the next picture is rendered into spare (a
    // buffer of an earlier picture: one of the same size is reused without clearing).
    ShownPicture takeShown(int channel, std::vector<uint8_t> spare);
    CCodecJpg& jpeg() { return jpeg_; }

  private:
    template <typename Codec>
    bool render(int channel, Codec& codec, PictureShape shape);

    std::array<std::unique_ptr<CCodecMpeg4>, 3> mpeg4_;
    CCodecJpg jpeg_;
    std::array<ShownPicture, 3> shown_;
};

}  // namespace dl

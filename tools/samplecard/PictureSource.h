#pragma once
// The seam through which the sample-card writer obtains the encoded pictures of its
// frames. The default source makes placeholder bytes; a real encoder (MPEG-4 or JPEG)
// plugs in here without the writer knowing about codecs.

#include <functional>
#include <string>

#include "platform/SystemTime.h"

namespace dl::samplecard {

struct PictureRequest {
    int channel = 0;       // 0-based camera channel
    int frameIndex = 0;    // 0-based position in its file (memos: 0)
    bool keyFrame = true;  // MPEG-4: a key frame; JPEG: always true
    int codecKind = 2;     // 1 JPEG, 2 MPEG-4
    int width = 720;
    int height = 480;
    SYSTEMTIME time;
};

// Returns the encoded picture of one frame.
// - codecKind 2: an MPEG-4 elementary stream unit that starts with 00 00 01 (a key frame
//   with its VOL/VOP, a predicted frame with its VOP). It is stored after the frame header.
// - codecKind 1: a complete JPEG file starting FF D8. The writer drops its FF D8 and puts
//   it after its own FF D8 and comment segment, so the frame record is itself a JPEG file.
using PictureSource = std::function<std::string(const PictureRequest&)>;

// Placeholder pictures: 00 00 01 B0 (key) or 00 00 01 B6 (predicted) followed by filler
// for MPEG-4; FF D8, filler, FF D9 for JPEG. Sizes vary a little with the frame; the
// filler never contains the byte FF.
std::string placeholderPicture(const PictureRequest& request);

// Picture size of a frame header's resolution code: 2 360×240, 3 720×240, 4 720×480,
// 130 360×288, 131 720×288, 132 720×576, any other 720×480.
void pictureSizeOfResolution(int resolutionCode, int& width, int& height);

}  // namespace dl::samplecard

#pragma once
// Real pictures for the sample card, encoded with the viewer's own codecs: a moving test
// pattern with the channel and frame time drawn in, as text and as a stamp that can be read
// back from a decoded picture (PictureStamp.h). MPEG-4 pictures of 480 lines or more are
// stored as two stacked fields (even lines on top), as the recorder does; JPEG pictures too.
//
//   SampleCardOptions options;
//   options.pictures = codecPictures();   // instead of the placeholder bytes

#include <functional>
#include <string>

#include "codec/TestPattern.h"
#include "samplecard/PictureSource.h"
#include "samplecard/SampleCard.h"

namespace dl::samplecard {

// Something drawn over each sample picture (as shown, before the fields are stacked).
using PictureDecoration = std::function<void(BgrPicture&, const PictureRequest&)>;

// A picture source with one MPEG-4 encoder per channel (so predicted frames follow the
// channel's previous picture) and a JPEG encoder. Copies share the encoders. A lower
// MPEG-4 quality (0..100, see CCodecMpeg4::Encode) makes a low-bitrate recording.
PictureSource codecPictures(int mpeg4Quality = 80, PictureDecoration decoration = {});

// Card options with small real pictures (360×240 at 4 frames per second): quick to write,
// and decoded by every pane and export.
SampleCardOptions smallPictureCard();

// The caption drawn into the picture of a request: "CH1 10:20:30.100".
std::string pictureCaption(const PictureRequest& request);

// The picture of a request as it is meant to be shown (before the fields are stacked), for
// checking decoded output against it.
BgrPicture sourcePicture(const PictureRequest& request, const PictureDecoration& decoration = {});

}  // namespace dl::samplecard

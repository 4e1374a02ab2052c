#pragma once
// What the video exports read, behind small interfaces so that the recording's readers,
// the drive model or a test can supply it: a camera's frames in time order, the decoder
// and encoder of its pictures, and the drive's audio by the second.

#include <cstdint>
#include <string>
#include <vector>

#include "codec/YuvToBgr.h"
#include "formats/FrameInfo.h"
#include "platform/SystemTime.h"

namespace dl {

// One frame of a camera as an export walks it.
struct CameraFrame {
    int64_t timeMs = 0;  // play milliseconds
    SYSTEMTIME time;     // recorder time stamp
    int frameType = 0;   // 1 picture, 2 key frame, 3 predicted frame
    // The frame's index entry (for the overlay) and its place in its file; null and 0 when
    // the source has none.
    const FRAMEINFOVIDEO* info = nullptr;
    int frameIndex = 0;
    int frameCount = 0;
};

// The frames of one camera over all its files, in order.
class CameraFrameSource {
  public:
    virtual ~CameraFrameSource() = default;
    virtual CodecKind codecKind() const = 0;
    virtual float frameRate() const = 0;  // frames per second of the camera's first file
    // The frame record of the camera's first frame (for its picture size); false without one.
    virtual bool firstRecord(std::string& record) = 0;
    // Starts the walk at the last frame at or before startMs that decodes on its own (the
    // first frame when there is none), so that predicted frames have their references.
    virtual void rewind(int64_t startMs) = 0;
    // The next frame of the walk; false after the last frame of the camera's files.
    virtual bool next(CameraFrame& frame) = 0;
    // The frame record of the frame last returned by next; false when it cannot be read.
    virtual bool readRecord(std::string& record) = 0;
    // The card files (index and data) of the frame last returned by next; none when the
    // source has no files.
    virtual std::vector<std::string> currentFiles() const { return {}; }
};

// Decodes frame records of one camera into BGR24 pictures (width × 3 bytes per row).
class FrameDecoder {
  public:
    virtual ~FrameDecoder() = default;
    // width and height are the stored picture size of the record.
    virtual bool decode(const std::string& record, int width, int height) = 0;
    // The last decoded picture, width × height.
    virtual const uint8_t* picture() = 0;
    // The last decoded single field with its lines doubled, width × (2 × height).
    virtual const uint8_t* lineDoubled() = 0;
    // The last decoded picture as planar 4:2:0 at its stored size, when the decoder has it
    // (two stacked fields from 480 lines on); null when it has only BGR pictures.
    virtual const YuvPlanes* planes() { return nullptr; }
};

// Encodes BGR24 pictures for an export.
class FrameEncoder {
  public:
    virtual ~FrameEncoder() = default;
    // sourceRecord is the frame record the picture came from (a JPEG encoder carries its
    // APP0, APP1 and comment segments into the new image).
    virtual bool encode(const uint8_t* bgr, int width, int height, int quality,
                        const std::string& sourceRecord) = 0;
    virtual const uint8_t* data() const = 0;
    virtual size_t size() const = 0;
    virtual bool keyFrame() const = 0;
};

// The drive's audio, one second of 8000 A-law bytes at a time.
class AudioSecondSource {
  public:
    virtual ~AudioSecondSource() = default;
    // The audio of [timeMs, timeMs + 1000); false when the drive has none there. Fewer
    // than 8000 bytes may be returned for a second that is only partly recorded.
    virtual bool secondAt(int64_t timeMs, std::string& audio) = 0;
};

// The file tag of a camera (0 front, 1 interior, 2 rear) in export file names.
inline const char* cameraFileTag(int camera) {
    static const char* const kTags[] = {"cam1", "cam2", "rear"};
    return camera >= 0 && camera < 3 ? kTags[camera] : "cam";
}

}  // namespace dl

#pragma once
// The pictures of one camera in time order, as a tracker or the face and plate finder
// walks them. The exports implement it over a recording's frames and decoder; tests over
// drawn pictures.

#include <cstddef>
#include <cstdint>

namespace dl {

struct TrackPicture {
    int64_t timeMs = 0;            // play milliseconds of the frame
    const uint8_t* bgr = nullptr;  // packed BGR24, valid until the next call of next
    int width = 0;                 // as shown (single fields line-doubled)
    int height = 0;
    size_t rowBytes = 0;
};

class TrackPictures {
  public:
    virtual ~TrackPictures() = default;
    // Starts the walk at the frame shown at startMs (the last frame at or before it), or at
    // an earlier one.
    virtual void rewind(int64_t startMs) = 0;
    // The next picture; false after the camera's last frame.
    virtual bool next(TrackPicture& picture) = 0;
};

}  // namespace dl

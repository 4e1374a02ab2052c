#pragma once
// Writes an MP4 file that plays in browsers, phones and messaging programs: H.264 video
// (libx264, yuv420p) at a constant frame rate, and AAC sound from the
// recorder's 8 kHz mono samples, with the index at the front ("faststart") so the file plays
// while it downloads. Through Debian's libavcodec and libavformat.
//
// The file is written beside its target and moved into place by close(), which reports
// whether it is complete; a failed or abandoned file leaves nothing behind and an older file
// at the target untouched.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "export/ExportMessages.h"
#include "export/YuvCanvas.h"

namespace dl {

struct Mp4Settings {
    int width = 0;  // even
    int height = 0;
    int framesPerSecond = 30;
    bool audio = true;  // 8000 samples per second, mono
    std::string preset = "veryfast";
    int crf = 23;  // constant quality; lower is better
    // Container metadata ("title", "comment", …).
    std::vector<std::pair<std::string, std::string>> metadata;
};

class Mp4Writer {
  public:
    static constexpr int kInputSampleRate = 8000;
    static constexpr int kOutputSampleRate = 48000;

    Mp4Writer();
    ~Mp4Writer();
    Mp4Writer(const Mp4Writer&) = delete;
    Mp4Writer& operator=(const Mp4Writer&) = delete;

    bool open(const std::string& path, const Mp4Settings& settings);
    // The next frame of the video to draw into (planar 4:2:0, limited range, BT.601, of the
    // open size); writeFrame encodes it.
    YuvFrame frameToDraw();
    bool writeFrame();
    // Sound samples at 8 kHz, appended to the sound track.
    bool writeAudio(const int16_t* samples, size_t count);
    // Sets a container metadata value while the file is open: the index written by close
    // carries it (a note known only once the frames are written).
    void setMetadata(const std::string& key, const std::string& value);
    // Flushes the encoders, writes the index at the front and moves the file into place.
    bool close();
    // Drops the file being written; the target stays as it was.
    void abandon();

    bool isOpen() const;
    int videoFrames() const;
    // The file and the reason of the first failure (kept after close).
    const FileError& error() const { return error_; }

  private:
    struct State;
    bool fail(int averror, const char* what = nullptr);

    std::unique_ptr<State> state_;
    std::string path_;
    std::string partialPath_;
    FileError error_;
};

}  // namespace dl

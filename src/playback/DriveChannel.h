#pragma once
// The drive model's own channel reader (to be folded onto formats' CDriveRecChannel): one camera
// channel of a drive: its video file pairs in time order, a play position (the current file and
// that file's current frame) and the stepping operations that move the position frame by frame, key
// frame by key frame or to a time, across file boundaries. Frame times are kept as play
// milliseconds, converted once when a file is added.

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "formats/CInfoVdxFile.h"

namespace dl {

class DriveChannel {
  public:
    static constexpr size_t kInitialBufferBytes = 500000;

    explicit DriveChannel(int channelIndex) : channelIndex_(channelIndex) {}

    // Loads one pair and appends it; false (nothing added) when it does not load.
    bool AddFile(const std::string& path);
    // Adds the "*.vdd" pairs of folder whose index span meets [beginMs, endMs]: walked
    // from the last name to the first; after the first pair taken, the first pair that is
    // not taken ends the walk. True when at least one pair was added.
    bool AddFilesInWindow(const std::string& folder, int64_t beginMs, int64_t endMs);
    void clear();

    int channelIndex() const { return channelIndex_; }
    int fileCount() const { return int(files_.size()); }
    const CInfoVdxFile& file(int index) const { return files_.at(size_t(index)); }
    int currentFile() const { return currentFile_; }
    // The current frame of the current file; null when there is none.
    const FRAMEINFOVIDEO* currentFrame() const;
    int currentFrameIndex() const;
    bool hasCurrentFrame() const { return currentFrame() != nullptr; }
    int64_t currentFrameMs() const;
    int64_t frameMs(int fileIndex, int frameIndex) const;
    uint8_t currentCodecKind() const;
    // Sets the current frame index of a file (no range check beyond the file's own).
    void setFrameIndex(int fileIndex, int frameIndex);

    // Opens a file's data file and makes it current; out of range or a failed open: none.
    void OpenFile(int index);
    void closeFile();
    // Reads a record of the current file into the channel's buffer; null on failure.
    const uint8_t* ReadFrame(uint32_t offset, uint32_t size);
    // The same on any file, opened for this call only; frameIndex -1: its current frame.
    const uint8_t* ReadFrameAt(int fileIndex, int frameIndex, uint32_t& size);
    size_t bufferCapacity() const { return buffer_.size(); }

    bool Next();
    bool Prev();
    // The next landing frame (type 1 or 2) later than limitMs (0: no limit).
    bool NextKey(int64_t limitMs);
    bool PrevKey();
    bool SeekForward(int64_t limitMs);
    bool SeekBackward(int64_t limitMs);

    // Where NextKey(0) or Prev() would go, without moving: file and frame, false when none.
    bool peekNextLanding(int& fileIndex, int& frameIndex) const;
    bool peekPrevious(int& fileIndex, int& frameIndex) const;

    // Called after the position crossed into another file (with the channel number).
    std::function<void(int)> onFileChanged;

  private:
    void crossInto(int fileIndex, int frameIndex);
    static bool isLanding(uint8_t frameType) { return frameType == 1 || frameType == 2; }

    int channelIndex_;
    std::vector<CInfoVdxFile> files_;
    std::vector<std::vector<int64_t>> frameMs_;
    int currentFile_ = -1;
    std::ifstream dataFile_;
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(kInitialBufferBytes);
};

// The "*.<extension>" files of folder, sorted by their lower-cased paths.
std::vector<std::string> driveFilesOf(const std::string& folder, const std::string& extension);

}  // namespace dl

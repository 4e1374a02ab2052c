#pragma once
// One camera channel of a drive: its video file pairs strung together in time order, a play
// position (the current file and, in it, the current frame), stepping frame by frame, key
// frame by key frame or to a time across file boundaries, and reading a frame's record
// from the current data file into the channel number's shared read buffer.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/CInfoVdxFile.h"
#include "formats/ChannelReadBuffers.h"
#include "formats/PairGathering.h"

namespace dl {

// Told when a channel moves to another file while stepping. The drive model answers
// whether the channel is the key channel of the current normal drive; only then is the
// change reported (the views that follow that channel's file refill).
class FileBoundaryListener {
  public:
    virtual ~FileBoundaryListener() = default;
    virtual bool followsChannel(int channelIndex) const = 0;
    virtual void channelFileChanged(int channelIndex) = 0;
};

// A frame record read from a data file: its bytes in the shared read buffer.
struct FrameBytes {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

class CDriveRecChannel {
  public:
    CDriveRecChannel(int channelIndex, ChannelReadBuffers& buffers,
                     FileBoundaryListener* listener = nullptr);
    ~CDriveRecChannel();
    CDriveRecChannel(const CDriveRecChannel&) = delete;
    CDriveRecChannel& operator=(const CDriveRecChannel&) = delete;

    // Building the file list; pairs that fail to load are left out.
    bool AddFile(const std::string& path);
    // The same for a pair that holds frames only (a power cut leaves data files without any).
    bool AddFileWithFrames(const std::string& path);
    // The ".vdd" files of folder whose recorded span meets the window (last record at or
    // after its begin, first record at or before its end), in one run.
    bool AddFilesInWindow(const std::string& folder, const TimeWindowMs& window);

    // Time of the first frame of the first file and of the last frame of the last file.
    bool GetTimeSpan(SYSTEMTIME& first, SYSTEMTIME& last) const;
    // Data paths of the first and last files ("0000000000" both when there is no file).
    bool GetFirstLastDataPath(std::string& first, std::string& last) const;

    // Forgets every file (and the position).
    void clear();

    // Makes file index current and opens its data file (-1 when out of range or unopenable).
    void OpenFile(int index);
    // Reads size bytes at offset of the current data file; null on failure.
    const uint8_t* ReadFrame(uint32_t offset, uint32_t size);
    // Reads a frame of any file (frameIndex -1: that file's current frame) through a file
    // opened for this call only.
    FrameBytes ReadFrameAt(int fileIndex, int frameIndex);

    bool Next();
    bool Prev();
    // The next frame that decodes on its own and, when limitMs is not 0, is later than it.
    bool NextKey(int64_t limitMs);
    // The previous frame that decodes on its own.
    bool PrevKey();
    // The first frame after the current one later than limitMs, in this file or a later one.
    bool SeekForward(int64_t limitMs);
    // The last frame before the current one earlier than limitMs, in this file or an
    // earlier one.
    bool SeekBackward(int64_t limitMs);

    // Where NextKey(0) or Prev() would go, without moving; false when there is no such frame.
    bool peekNextLanding(int& fileIndex, int& frameIndex) const;
    bool peekPrevious(int& fileIndex, int& frameIndex) const;

    int channelIndex() const { return channelIndex_; }
    int fileCount() const { return int(files_.size()); }
    const CInfoVdxFile& file(int index) const { return files_.at(size_t(index)); }
    int currentFile() const { return currentFile_; }
    int lastReadSize() const { return lastReadSize_; }
    const std::vector<CInfoVdxFile>& files() const { return files_; }
    std::vector<CInfoVdxFile>& files() { return files_; }
    // The current file's current frame; null when there is none.
    const FRAMEINFOVIDEO* currentFrame() const;
    bool hasCurrentFrame() const { return currentFrame() != nullptr; }
    // The current frame's index in the current file; -1 when there is none.
    int currentFrameIndex() const;
    // A frame's time as play milliseconds (converted once, when the file was added); 0 when
    // the file or frame does not exist.
    int64_t frameMs(int fileIndex, int frameIndex) const;
    int64_t currentFrameMs() const;
    // Sets the current frame index of a file without opening it (-1: none).
    void setFrameIndex(int fileIndex, int frameIndex);
    // The coding of the current file; none when no file is current.
    std::optional<CodecKind> currentCodecKind() const;
    bool dataFileOpen() const { return dataFile_ != nullptr; }
    // The viewer's MapType setting, handed to the index loader (GPS plausibility area).
    void setMapType(int mapType) { mapType_ = mapType; }

  private:
    struct FrameRef {
        int file = -1;
        int frame = -1;
    };
    void closeDataFile();
    // Moves to another file (opening it, telling the listener) and sets its current frame.
    void crossTo(int fileIndex, int frameIndex);
    void moveTo(const FrameRef& target);
    // The first (last) frame from a position on (back) for which wanted(file, frame) holds.
    using FramePredicate = std::function<bool(int fileIndex, int frameIndex)>;
    FrameRef findForward(int fromFile, int fromFrame, const FramePredicate& wanted) const;
    FrameRef findBackward(int fromFile, int fromFrame, const FramePredicate& wanted) const;
    bool loadPair(const std::string& path, CInfoVdxFile& pair) const;
    // Adds a loaded pair at position (its frame times converted once).
    void insertPair(size_t position, CInfoVdxFile pair);
    bool isLandingAt(int fileIndex, int frameIndex) const;

    int channelIndex_;
    ChannelReadBuffers& buffers_;
    FileBoundaryListener* listener_;
    std::vector<CInfoVdxFile> files_;
    std::vector<std::vector<int64_t>> frameMs_;  // beside files_, frame by frame
    int currentFile_ = -1;
    std::FILE* dataFile_ = nullptr;
    int lastReadSize_ = 0;
    int mapType_ = 0;
};

}  // namespace dl

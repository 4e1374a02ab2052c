#pragma once
// The video exports' sources over the recording's own readers: a camera's frames from its
// loaded index/data pairs (CInfoVdxFile), and the drive's audio by the second from its
// audio pairs (CInfoAdxFile). Records are read from the data files with every offset and
// size checked against the file, so a damaged card gives missing frames, never a crash.

#include <string>
#include <vector>

#include "export/ExportSources.h"
#include "formats/CInfoAdxFile.h"
#include "formats/CInfoVdxFile.h"
#include "platform/MappedFile.h"

namespace dl {

class VdxCameraFrames : public CameraFrameSource {
  public:
    // The camera's files in time order; they must outlive this object.
    explicit VdxCameraFrames(std::vector<const CInfoVdxFile*> files);

    CodecKind codecKind() const override;
    float frameRate() const override;
    bool firstRecord(std::string& record) override;
    void rewind(int64_t startMs) override;
    bool next(CameraFrame& frame) override;
    bool readRecord(std::string& record) override;
    std::vector<std::string> currentFiles() const override;

    // The index entry, file and frame position of the frame last returned by next; null
    // before the first.
    const FRAMEINFOVIDEO* currentInfo() const;
    const CInfoVdxFile* currentFile() const;
    int currentFrameIndex() const { return int(currentFrame_); }

  private:
    bool readFrame(size_t file, size_t frame, std::string& record);

    std::vector<const CInfoVdxFile*> files_;
    size_t file_ = 0;  // position of the next frame of the walk
    size_t frame_ = 0;
    size_t currentFile_ = 0;  // the frame last returned by next
    size_t currentFrame_ = 0;
    MappedFile data_;
    size_t mappedFile_ = size_t(-1);
};

class AdxAudioSeconds : public AudioSecondSource {
  public:
    // The drive's audio files in time order; they must outlive this object.
    explicit AdxAudioSeconds(std::vector<const CInfoAdxFile*> files);

    // The blocks whose time lies in [timeMs, timeMs + 1000), in order, up to 8000 bytes.
    bool secondAt(int64_t timeMs, std::string& audio) override;

  private:
    struct Block {
        int64_t timeMs;
        size_t file;
        size_t index;
    };
    bool appendBlock(const Block& block, std::string& audio);

    std::vector<const CInfoAdxFile*> files_;
    std::vector<Block> blocks_;  // in time order
    MappedFile data_;
    size_t mappedFile_ = size_t(-1);
};

}  // namespace dl

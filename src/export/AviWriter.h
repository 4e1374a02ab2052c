#pragma once
// Writes an AVI file with a Motion-JPEG (or MPEG-4) video stream, an optional text stream
// and an optional A-law audio stream of one 8000-byte sample per second.
//
// The file is RIFF AVI with an idx1 index and the OpenDML extension: a super index per
// stream, a standard index per stream and RIFF segment, "AVIX" segments once a segment
// reaches the RIFF limit (1 GiB), and the total frame count in "dmlh". It is written beside
// the target and moved into place by Close, which reports whether the file is complete.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "export/AviChunks.h"
#include "export/ReplacingFile.h"

namespace dl {

class AviWriter {
  public:
    static constexpr uint64_t kRiffLimitBytes = uint64_t(1) << 30;
    static constexpr size_t kSuperIndexCapacity = 256;
    static constexpr size_t kAudioSampleBytes = 8000;  // one second of A-law
    static constexpr uint8_t kALawSilence = 0xD5;      // the A-law code of level 0

    enum Codec { kCodecJpeg = 1, kCodecMpeg4 = 2 };

    struct Limits {
        uint64_t riffBytes = kRiffLimitBytes;  // size at which a new RIFF segment starts
        uint64_t capacityBytes = ReplacingFile::kUnlimited;  // stands for the free disk space
    };

    AviWriter() : AviWriter(Limits{}) {}
    explicit AviWriter(Limits limits);
    ~AviWriter();
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    // A comment written into the file's INFO list (ICMT) by the next Open.
    void setComment(std::string text) { comment_ = std::move(text); }
    // Refuses a negative width or height, a frame rate that is not positive and an
    // unknown codec.
    bool Open(const std::string& path, int codec, bool audio, bool text, int width, int height,
              float frameRate);
    // One video sample (a key frame when key is set); refused when height is not the
    // height the file was opened with.
    bool WriteVideo(const void* data, size_t size, bool key, int height);
    // An empty video slot (and text slot when there is a text stream).
    void SkipVideo();
    // One second of audio; no data writes a second of silence. Shorter data is padded
    // with silence and longer data cut, so each sample is exactly one second.
    bool WriteAudio(const void* data, size_t size);
    // Completes the indexes and headers and moves the file into place. False when anything
    // failed on the way (a failed write, a full disk): then no file is left at the target
    // and an older file there stays untouched.
    bool Close();
    // Drops the file being written (cancel); the target stays as it was.
    void Abandon();

    bool isOpen() const { return file_ != nullptr; }
    bool ok() const { return ok_; }
    int videoSamples() const { return videoCounter_; }
    int audioSamples() const { return audioCounter_; }
    int riffSegments() const { return riffSegments_; }
    // The file and the reason when opening or writing failed (kept after Close).
    FileError error() const;

  private:
    std::string comment_;

    struct Stream {
        std::string chunkId;  // "00dc", "01wb"
        std::string indexId;  // "ix00", "ix01"
        avi::StreamHeader header;
        std::string format;
        uint64_t strhOffset = 0;
        uint64_t indxOffset = 0;
        std::vector<avi::ChunkEntry> segmentEntries;
        std::vector<avi::SuperIndexEntry> superEntries;
    };

    void addStreams(int codec, bool audio, bool text);
    bool writeHeaderList();
    bool startMovi();
    bool writeChunk(Stream& stream, const void* data, size_t size, bool key);
    bool makeRoom(uint64_t chunkBytes);
    uint64_t pendingIndexBytes() const;
    bool closeSegment();
    bool startExtensionSegment();
    bool patchHeaders();
    bool fail();
    void reset();

    Limits limits_;
    std::unique_ptr<ReplacingFile> file_;
    std::vector<Stream> streams_;
    int textStream_ = -1;
    int audioStream_ = -1;
    int width_ = 0;
    int height_ = 0;
    float frameRate_ = 0;
    bool ok_ = false;
    int videoCounter_ = 0;
    int textCounter_ = 0;
    int audioCounter_ = 0;
    int firstSegmentFrames_ = 0;
    int riffSegments_ = 0;
    uint64_t avihOffset_ = 0;
    uint64_t dmlhOffset_ = 0;
    uint64_t riffOffset_ = 0;
    uint64_t moviListOffset_ = 0;
    bool firstSegment_ = true;
    std::vector<avi::Idx1Entry> idx1_;
    FileError error_;  // of the last file, once it is closed
};

}  // namespace dl

#pragma once
// A drive's sound: its audio file pairs in time order, the current file and, inside it, the
// current block. Chunks of up to ten 800-byte G.711 blocks (one second) are read straight
// from the data files, moving on to the next file when one is used up.

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "formats/CInfoAdxFile.h"

namespace dl {

class DriveAudioTrack {
  public:
    static constexpr size_t kBlockBytes = 800;
    static constexpr int kChunkBlocks = 10;
    static constexpr size_t kChunkBytes = kBlockBytes * kChunkBlocks;

    // ".vdd" in path is taken as ".add"; false when the pair does not load.
    bool AddFile(const std::string& path);
    // As DriveChannel::AddFilesInWindow with "*.add".
    bool AddFilesInWindow(const std::string& folder, int64_t beginMs, int64_t endMs);
    void clear();

    int fileCount() const { return int(files_.size()); }
    const CInfoAdxFile& file(int index) const { return files_.at(size_t(index)); }
    int currentFile() const { return currentFile_; }
    int64_t blockMs(int fileIndex, int blockIndex) const;
    void setBlockIndex(int fileIndex, int blockIndex);

    void OpenFile(int index);
    void closeFile();
    // Reads up to ten blocks from (fileIndex, blockIndex) on, continuing into the next
    // file, into the chunk (the rest silent); the current block moves past them. Null when
    // the position is out of range or a read fails. A block larger than its slot is refused.
    const uint8_t* ReadChunk(int fileIndex, int blockIndex);

  private:
    bool readBlock(const FRAMEINFOAUDIO& block, uint8_t* slot);

    std::vector<CInfoAdxFile> files_;
    std::vector<std::vector<int64_t>> blockMs_;
    int currentFile_ = -1;
    std::ifstream dataFile_;
    std::array<uint8_t, kChunkBytes> chunk_{};
};

}  // namespace dl

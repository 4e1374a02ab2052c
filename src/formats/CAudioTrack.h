#pragma once
// A drive's sound: its audio index/data pairs strung together in time order, read in chunks
// of up to ten 800-byte G.711 blocks (one second) straight from the data files, moving on to
// the next file when one is used up.

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/CInfoAdxFile.h"
#include "formats/PairGathering.h"

namespace dl {

class CAudioTrack {
  public:
    static constexpr size_t kBlockBytes = 800;
    static constexpr int kBlocksPerChunk = 10;
    static constexpr size_t kChunkBytes = kBlockBytes * kBlocksPerChunk;

    CAudioTrack() = default;
    ~CAudioTrack();
    CAudioTrack(const CAudioTrack&) = delete;
    CAudioTrack& operator=(const CAudioTrack&) = delete;

    // Loads the audio pair of path (".vdd" turned into ".add") and appends it.
    bool AddFile(const std::string& path);
    // As the channel operation of the same name, on the ".add" files of folder.
    bool AddFilesInWindow(const std::string& folder, const TimeWindowMs& window);

    // Forgets every file (and the position).
    void clear();

    // Makes file index current and opens its data file (-1 when out of range or unopenable).
    void OpenFile(int index);
    // Up to ten blocks from blockIndex of file fileIndex on, continuing into the next file;
    // missing blocks stay silent (zero). Null when the position names no block or a read
    // fails. The buffer is reused by the next call.
    const uint8_t* ReadChunk(int fileIndex, int blockIndex);

    int currentFile() const { return currentFile_; }
    int fileCount() const { return int(files_.size()); }
    const CInfoAdxFile& file(int index) const { return files_.at(size_t(index)); }
    // A block's time as play milliseconds (converted once, when the file was added); 0 when
    // the file or block does not exist.
    int64_t blockMs(int fileIndex, int blockIndex) const;
    // Sets the current block of a file without opening it.
    void setBlockIndex(int fileIndex, int blockIndex);
    const std::vector<CInfoAdxFile>& files() const { return files_; }
    std::vector<CInfoAdxFile>& files() { return files_; }

  private:
    enum class BlockRead { Read, Silent, Failed };
    BlockRead readBlock(const FRAMEINFOAUDIO& block, uint8_t* slot);
    // Reads blocks of the current file from blockIndex into the chunk from slot n on.
    bool fillFromCurrentFile(int blockIndex, int& n);
    void closeDataFile();
    void insertPair(size_t position, CInfoAdxFile pair);

    std::vector<CInfoAdxFile> files_;
    std::vector<std::vector<int64_t>> blockMs_;  // beside files_, block by block
    int currentFile_ = -1;
    std::FILE* dataFile_ = nullptr;
    std::array<uint8_t, kChunkBytes> chunk_{};
};

}  // namespace dl

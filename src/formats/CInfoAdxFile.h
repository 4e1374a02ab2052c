#pragma once
// One audio index/data pair (".adx"/".add") in memory: the index path, the five attribute
// bytes and one FRAMEINFOAUDIO per 800-byte G.711 block, in file order. Loads through the
// index, recovers a damaged index, or scans the data file, like CInfoVdxFile.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/FrameInfo.h"
#include "formats/RecordBytes.h"

namespace dl {

class CInfoAdxFile {
  public:
    // path may name either file of the pair; afterwards path() is the ".adx" path. False
    // only when the data file had to be scanned and is missing, empty, not mappable or
    // holds no record start.
    bool Load(const std::string& path);
    // Load with the index's bytes already read: the index is not opened again.
    bool LoadIndexBytes(const std::string& path, std::string_view index);

    // The ".add" path of the pair.
    std::string GetDataPath() const;
    // The entry at index (-1: the current one); null when out of range.
    const FRAMEINFOAUDIO* GetFrame(int index = -1) const;

    // The block list as archived: a 32-bit count, then 24 bytes per block. Reading returns
    // false (and changes nothing) when the bytes end early.
    std::string SerializeFrames() const;
    bool DeserializeFrames(std::string_view& archive);

    const std::string& path() const { return path_; }
    int frameCount() const { return int(frames_.size()); }
    const std::vector<FRAMEINFOAUDIO>& frames() const { return frames_; }
    int currentIndex() const { return currentIndex_; }
    void setCurrentIndex(int index) { currentIndex_ = index; }
    const IndexAttributes& attributes() const { return attributes_; }
    LoadPath loadPath() const { return loadPath_; }

  private:
    bool loadThroughIndex(const std::string& indexPath, ByteView index);
    bool recoverFromIndex(const std::string& indexPath, ByteView index);
    bool scanDataFile(const std::string& indexPath);

    std::string path_;
    int currentIndex_ = -1;
    std::vector<FRAMEINFOAUDIO> frames_;
    IndexAttributes attributes_{1, 0, 0, 2, 101};
    LoadPath loadPath_ = LoadPath::None;
};

}  // namespace dl

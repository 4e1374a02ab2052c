#pragma once
// One camera channel's index/data pair (".vdx"/".vdd") in memory: the index path, the five
// attribute bytes of the index trailer and one FRAMEINFOVIDEO per frame, in file order.
//
// Load chooses one of three ways:
//   - through the index (its trailer magic is right): entries checked one by one;
//   - recovery (the trailer magic is wrong): every 66-byte slot of the index is tried;
//   - data-file scan (no index, or shorter than its trailer): the frame records of the
//     data file are walked on a read-only mapping.
// Bad entries are dropped singly; only a data file that is missing, empty or not mappable
// makes Load fail. Diagnostics go to the trace.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/FrameInfo.h"
#include "formats/RecordBytes.h"

namespace dl {

class CInfoVdxFile {
  public:
    // frameFilter >= 1000 keeps only frames that decode on their own (frameType 1 or 2).
    // mapType is the viewer's MapType setting (2 and 3 narrow the valid GPS area).
    // path may name either file of the pair; afterwards path() is the ".vdx" path.
    bool Load(const std::string& path, int frameFilter, int mapType = 0);
    // Load with the index's bytes already read: the index is not opened again (the data
    // file is, when the index is too short to use).
    bool LoadIndexBytes(const std::string& path, std::string_view index, int frameFilter,
                        int mapType = 0);

    // The ".vdd" path of the pair.
    std::string GetDataPath() const;
    // The entry at index (-1: the current one); null when out of range.
    const FRAMEINFOVIDEO* GetFrame(int index = -1) const;
    // Moves the current index to the last frame that decodes on its own (JPEG: the last
    // frame; MPEG-4: the last key frame) and returns it; -1 when there is none. Other
    // codec kinds leave the current index as it is.
    int SeekLastKeyFrame();
    // Time of the first or last entry; all zero without entries.
    SYSTEMTIME GetFirstTime() const;
    SYSTEMTIME GetLastTime() const;
    // Frames per second over the span from the first to the last entry; 1.0 with at most
    // one entry or no positive span.
    float GetFrameRate() const;
    // Fills events() with the triggers of the frames (a triggerKind that follows a frame
    // without one).
    void BuildEventList();

    // Frame and event lists as archived: a 32-bit count, then each record as a block.
    // Reading returns false (and changes nothing) when the bytes end early.
    std::string SerializeFrames() const;
    bool DeserializeFrames(std::string_view& archive);
    std::string SerializeEvents() const;
    bool DeserializeEvents(std::string_view& archive);

    const std::string& path() const { return path_; }
    int frameCount() const { return int(frames_.size()); }
    const std::vector<FRAMEINFOVIDEO>& frames() const { return frames_; }
    int currentIndex() const { return currentIndex_; }
    void setCurrentIndex(int index) { currentIndex_ = index; }
    const IndexAttributes& attributes() const { return attributes_; }
    CodecKind codecKind() const { return CodecKind(attributes_.codecKind); }
    uint8_t eventKind() const { return attributes_.eventKind; }
    const std::vector<EVENT_INFO>& events() const { return events_; }
    LoadPath loadPath() const { return loadPath_; }

  private:
    bool loadThroughIndex(const std::string& indexPath, ByteView index, int frameFilter,
                          int mapType);
    bool recoverFromIndex(const std::string& indexPath, ByteView index, int frameFilter,
                          int mapType);
    bool scanDataFile(const std::string& indexPath, int frameFilter, int mapType);
    void finish(const std::string& indexPath, LoadPath how);

    std::string path_;
    int currentIndex_ = -1;
    std::vector<FRAMEINFOVIDEO> frames_;
    IndexAttributes attributes_{1, 0, 0, 1, 1};
    std::vector<EVENT_INFO> events_;
    LoadPath loadPath_ = LoadPath::None;
};

}  // namespace dl

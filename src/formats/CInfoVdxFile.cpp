/*
 * Builds the frame list of a video index/data pair along three paths. Load and LoadIndexBytes
 * clear frames, events and the current index. loadThroughIndex then checks the entries the trailer
 * counts, recoverFromIndex tries every slot, and scanDataFile walks the data file; each ends with
 * finish, which records the path and the way taken. Unlike the audio paths, entries also pass the
 * frame filter and a time-and-type check before convertVideoEntry turns them into FRAMEINFOVIDEO.
 * SeekLastKeyFrame, GetFrameRate and BuildEventList derive their results from frames_ and
 * attributes_, so they give meaningful results only after a load or DeserializeFrames.
 */
#include "formats/CInfoVdxFile.h"

#include "formats/DataFileScan.h"
#include "formats/RecordArchive.h"
#include "formats/RecordBytes.h"
#include "formats/RecorderTime.h"
#include "formats/VideoEntry.h"
#include "platform/FileSearch.h"
#include "platform/MappedFile.h"
#include "platform/Trace.h"

namespace dl {

namespace {

uint32_t videoEntryMagicFor(uint8_t formatVersion) {
    // Version 2 selects the V2 magic and any other value selects V1, the opposite default of the
    // audio index.
    return formatVersion == 2 ? kEntryMagicV2 : kEntryMagicV1;
}

}  // namespace

bool CInfoVdxFile::Load(const std::string& path, int frameFilter, int mapType) {
    frames_.clear();
    events_.clear();
    currentIndex_ = -1;
    loadPath_ = LoadPath::None;
    std::string indexPath = companionPath(path, ".vdd", ".vdx");
    MappedFile index;
    // The index mapping lives only for this call, and kept frames are converted copies.
    if (!mapRegularFile(indexPath, index)) return scanDataFile(indexPath, frameFilter, mapType);
    return loadThroughIndex(indexPath, ByteView(index.data(), index.size()), frameFilter, mapType);
}

bool CInfoVdxFile::LoadIndexBytes(const std::string& path, std::string_view index, int frameFilter,
                                  int mapType) {
    frames_.clear();
    events_.clear();
    currentIndex_ = -1;
    loadPath_ = LoadPath::None;
    return loadThroughIndex(companionPath(path, ".vdd", ".vdx"),
                            ByteView(reinterpret_cast<const uint8_t*>(index.data()), index.size()),
                            frameFilter, mapType);
}

bool CInfoVdxFile::loadThroughIndex(const std::string& indexPath, ByteView bytes, int frameFilter,
                                    int mapType) {
    if (bytes.size() < kIndexTrailerBytes) return scanDataFile(indexPath, frameFilter, mapType);
    ByteView trailer = bytes.from(bytes.size() - kIndexTrailerBytes);
    if (trailer.u32(0) != kIndexTrailerMagic)
        return recoverFromIndex(indexPath, bytes, frameFilter, mapType);
    attributes_ = trailerAttributes(trailer);
    // An index in the normal folder never reports an event kind, whatever its trailer holds.
    if (isInNormalFolder(indexPath)) attributes_.eventKind = 0;
    uint32_t entryCount = trailer.u32(10);
    uint32_t expectedMagic = videoEntryMagicFor(attributes_.formatVersion);
    // Entries that lie wholly inside the file; the rest would be a short read.
    size_t available = std::min<size_t>(entryCount, bytes.size() / kVideoEntryBytes);
    frames_.reserve(available);
    // previousEnd is the end of the last kept entry, and lastOffset is the offset of the last
    // entry kept or filtered out. Both start at 0, so the first entry must start within
    // kMaxRecordBytes of the file start.
    uint64_t previousEnd = 0;
    uint64_t lastOffset = 0;
    for (size_t i = 0; i < available; ++i) {
        RawVideoEntry entry = parseVideoIndexEntry(bytes.from(i * kVideoEntryBytes));
        if (entry.magic != expectedMagic) continue;
        // Drops an entry that overlaps the previous kept one. For example, an entry at 900 after
        // one kept at 500 with size 600 (end 1,100) is dropped.
        if (entry.offset < previousEnd) {
            DL_TRACE("invalid offset1");
            continue;
        }
        // Drops an entry that jumps more than kMaxRecordBytes past the last seen offset.
        if (entry.offset > lastOffset + kMaxRecordBytes) {
            DL_TRACE("invalid offset2");
            continue;
        }
        if (entry.size > kMaxRecordBytes) {
            DL_TRACE("invalid enc stream size");
            continue;
        }
        if (!passesFrameFilter(frameFilter, entry.frameType)) {
            // A filtered-out frame still advances lastOffset, so the jump check keeps following
            // skipped frames. It never moves previousEnd.
            lastOffset = entry.offset;
            continue;
        }
        // Frames failing this check move neither lastOffset nor previousEnd.
        if (!hasPlausibleTimeAndType(entry)) continue;
        entry.time = withoutFirstDayOf1970(entry.time);
        frames_.push_back(convertVideoEntry(entry, mapType));
        lastOffset = entry.offset;
        previousEnd = uint64_t(entry.offset) + entry.size;
    }
    finish(indexPath, LoadPath::Index);
    DL_TRACE("%s", indexPath.c_str());
    return true;
}

bool CInfoVdxFile::recoverFromIndex(const std::string& indexPath, ByteView bytes, int frameFilter,
                                    int mapType) {
    // Every whole slot is tried, the trailer region included. No offset checks run on this path.
    size_t entryCount = bytes.size() / kVideoEntryBytes;
    uint32_t fixedMagic = 0;
    uint8_t lastAttribute = 0;
    bool sawJpeg = false;
    frames_.reserve(entryCount);
    for (size_t i = 0; i < entryCount; ++i) {
        RawVideoEntry entry = parseVideoIndexEntry(bytes.from(i * kVideoEntryBytes));
        // This is taken from every slot, skipped ones included, so the attribute comes from the
        // final whole slot.
        lastAttribute = entry.attribute;
        // The first V1 or V2 magic fixes the magic. Earlier slots, and later slots with the other
        // magic, are skipped.
        if (fixedMagic == 0 && (entry.magic == kEntryMagicV1 || entry.magic == kEntryMagicV2))
            fixedMagic = entry.magic;
        if (fixedMagic == 0 || entry.magic != fixedMagic) continue;
        if (!passesFrameFilter(frameFilter, entry.frameType) || entry.size > kMaxRecordBytes ||
            !hasPlausibleTimeAndType(entry))
            continue;
        entry.time = withoutFirstDayOf1970(entry.time);
        frames_.push_back(convertVideoEntry(entry, mapType));
        // Any kept frame of type 1 makes the rebuilt codec kind JPEG, otherwise it is MPEG-4. With
        // no magic found, fixedMagic stays 0 and the version becomes 2 over an empty list.
        if (entry.frameType == 1) sawJpeg = true;
    }
    // A rebuilt index takes its codec from its frames, whatever its version, so that it
    // still decodes.
    attributes_ = {lastAttribute, 0, 0, uint8_t(fixedMagic == kEntryMagicV1 ? 1 : 2),
                   uint8_t(sawJpeg ? CodecKind::Jpeg : CodecKind::Mpeg4)};
    finish(indexPath, LoadPath::Recovery);
    DL_TRACE("%s - Idx Header crashed", indexPath.c_str());
    return true;
}

bool CInfoVdxFile::scanDataFile(const std::string& indexPath, int frameFilter, int mapType) {
    std::string dataPath = companionPath(indexPath, ".vdx", ".vdd");
    // Missing or empty data files fail. A scan that finds no frames still succeeds with an empty
    // list.
    if (!isRegularFile(dataPath) || fileSize(dataPath) <= 0) return false;
    MappedFile data;
    if (!data.open(dataPath)) {
        DL_TRACE("Fail to MapViewOfFile");
        return false;
    }
    VideoScanResult scan = scanVideoData(ByteView(data.data(), data.size()), frameFilter, mapType);
    // A normal phase seen in the data, or a path in the normal folder, zeroes the event kind. The
    // format version is always 1 on this path.
    bool normal = scan.sawNormalPhase || isInNormalFolder(dataPath);
    attributes_ = {0, channelFromPath(dataPath), uint8_t(normal ? 0 : scan.eventKind), 1,
                   uint8_t(scan.codecKind)};
    data.close();
    frames_ = std::move(scan.frames);
    DL_TRACE("VDD parsing total frame:%d", int(frames_.size()));
    DL_TRACE("%s", dataPath.c_str());
    finish(indexPath, LoadPath::DataScan);
    return true;
}

void CInfoVdxFile::finish(const std::string& indexPath, LoadPath how) {
    path_ = indexPath;
    loadPath_ = how;
}

std::string CInfoVdxFile::GetDataPath() const {
    return companionPath(path_, ".vdx", ".vdd");
}

const FRAMEINFOVIDEO* CInfoVdxFile::GetFrame(int index) const {
    if (index == -1) index = currentIndex_;
    if (index < 0 || index >= frameCount()) return nullptr;
    return &frames_[size_t(index)];
}

int CInfoVdxFile::SeekLastKeyFrame() {
    if (codecKind() == CodecKind::Jpeg) {
        // With no frames, frameCount() - 1 is -1, the same result as no key frame.
        currentIndex_ = frameCount() - 1;
    } else if (codecKind() == CodecKind::Mpeg4) {
        currentIndex_ = -1;
        for (int i = frameCount() - 1; i >= 0; --i) {
            // frameType 2 is the frame taken as the key frame. For example, types 2,0,0,2,0 give
            // index 3.
            if (frames_[size_t(i)].frameType == 2) {
                currentIndex_ = i;
                break;
            }
        }
    }
    return currentIndex_;
}

SYSTEMTIME CInfoVdxFile::GetFirstTime() const {
    return frames_.empty() ? SYSTEMTIME{} : frames_.front().time;
}

SYSTEMTIME CInfoVdxFile::GetLastTime() const {
    return frames_.empty() ? SYSTEMTIME{} : frames_.back().time;
}

float CInfoVdxFile::GetFrameRate() const {
    if (frames_.size() <= 1) return 1.0f;
    int64_t spanMs = TimeToMillis(frames_.back().time) - TimeToMillis(frames_.front().time);
    if (spanMs <= 0) return 1.0f;
    // Counts frames, not intervals: 31 frames over 10,000 ms give 3.1.
    return float(double(frames_.size()) / (double(spanMs) / 1000.0));
}

void CInfoVdxFile::BuildEventList() {
    events_.clear();
    int last = frameCount() - 2;  // the end search stops before the final frame
    for (int i = 0; i <= last; ++i) {
        const FRAMEINFOVIDEO& before = frames_[size_t(i)];
        const FRAMEINFOVIDEO& trigger = frames_[size_t(i) + 1];
        // Only the first frame of a run of triggered frames starts an event. Five frames with
        // triggerKind 3 after an untriggered one yield a single event.
        if (before.triggerKind != 0 || trigger.triggerKind == 0) continue;
        EVENT_INFO event;
        event.kind = trigger.triggerKind;
        // Both trigger fields get the same time.
        event.triggerTime = event.triggerTimeAgain = trigger.time;
        // When no frame from i + 2 lies within the range, the event ends at the trigger. Otherwise
        // it defaults to frame last's time, replaced by the first frame from i + 2 whose recPhase
        // is not 3. For example, 10 frames give last 8, so a trigger at 4 searches frames 5 to 8.
        event.endTime = i + 2 > last ? trigger.time : frames_[size_t(last)].time;
        for (int j = i + 2; j <= last; ++j) {
            if (frames_[size_t(j)].recPhase != 3) {
                event.endTime = frames_[size_t(j)].time;
                break;
            }
        }
        events_.push_back(event);
    }
}

std::string CInfoVdxFile::SerializeFrames() const {
    return serializeRecords(frames_);
}

bool CInfoVdxFile::DeserializeFrames(std::string_view& archive) {
    return deserializeRecords(archive, frames_);
}

std::string CInfoVdxFile::SerializeEvents() const {
    return serializeRecords(events_);
}

bool CInfoVdxFile::DeserializeEvents(std::string_view& archive) {
    return deserializeRecords(archive, events_);
}

}  // namespace dl

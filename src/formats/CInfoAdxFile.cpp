/*
 * Builds the in-memory block list of an audio index/data pair in one of three ways. Load maps the
 * ".adx" index and passes its bytes to loadThroughIndex. Without an index it goes to scanDataFile.
 * loadThroughIndex itself falls back to scanDataFile when the bytes are shorter than the trailer,
 * and to recoverFromIndex when the trailer magic is wrong. Both public loaders first clear the
 * blocks and the current index, and every path that succeeds sets attributes_, then path_ and
 * loadPath_ at its end.
 */
#include "formats/CInfoAdxFile.h"

#include "formats/DataFileScan.h"
#include "formats/RecordArchive.h"
#include "formats/RecordBytes.h"
#include "formats/RecorderTime.h"
#include "platform/FileSearch.h"
#include "platform/MappedFile.h"
#include "platform/Trace.h"

namespace dl {

namespace {

// Size of one index slot: magic at byte 0, attribute at 4, offset at 5, size at 9, and the time
// from byte 13 to the end of the slot.
constexpr size_t kAudioEntryBytes = 35;

struct RawAudioEntry {
    uint32_t magic = 0;
    uint8_t attribute = 0;
    FRAMEINFOAUDIO block;
};

// Reads one slot from the start of entry, so the caller passes a view that begins at slot i × 35.
RawAudioEntry parseAudioIndexEntry(ByteView entry) {
    RawAudioEntry raw;
    raw.magic = entry.u32(0);
    raw.attribute = entry.u8(4);
    raw.block.offset = entry.u32(5);
    raw.block.size = entry.u32(9);
    raw.block.time = withoutFirstDayOf1970(entry.time(13));
    return raw;
}

// Range check used only by recovery. The year is not checked, and any day up to 31 passes in every
// month, so day 31 of February passes.
bool recoveredTimeIsPlausible(const SYSTEMTIME& time) {
    return time.wMonth >= 1 && time.wMonth <= 12 && time.wDay >= 1 && time.wDay <= 31 &&
           time.wHour <= 23 && time.wMinute <= 59 && time.wSecond <= 59;
}

}  // namespace

bool CInfoAdxFile::Load(const std::string& path) {
    frames_.clear();
    currentIndex_ = -1;
    loadPath_ = LoadPath::None;
    std::string indexPath = companionPath(path, ".add", ".adx");
    MappedFile index;
    // The mapping lives only for this call, so loadThroughIndex copies each kept block into
    // frames_ by value.
    if (!mapRegularFile(indexPath, index)) return scanDataFile(indexPath);
    return loadThroughIndex(indexPath, ByteView(index.data(), index.size()));
}

bool CInfoAdxFile::LoadIndexBytes(const std::string& path, std::string_view index) {
    frames_.clear();
    currentIndex_ = -1;
    loadPath_ = LoadPath::None;
    // The string_view's bytes are read only during this call and need not outlive it.
    return loadThroughIndex(companionPath(path, ".add", ".adx"),
                            ByteView(reinterpret_cast<const uint8_t*>(index.data()), index.size()));
}

bool CInfoAdxFile::loadThroughIndex(const std::string& indexPath, ByteView bytes) {
    // An index shorter than its trailer is treated as no index at all.
    if (bytes.size() < kIndexTrailerBytes) return scanDataFile(indexPath);
    ByteView trailer = bytes.from(bytes.size() - kIndexTrailerBytes);
    if (trailer.u32(0) != kIndexTrailerMagic) return recoverFromIndex(indexPath, bytes);
    attributes_ = trailerAttributes(trailer);
    // formatVersion 1 selects the V1 entry magic, and any other value selects V2.
    uint32_t expectedMagic = attributes_.formatVersion == 1 ? kEntryMagicV1 : kEntryMagicV2;
    // The trailer's count at byte 10 is capped by the number of whole 35-byte slots. For example,
    // a count of 500 in a 3,500-byte index reads only 100 slots.
    size_t available = std::min<size_t>(trailer.u32(10), bytes.size() / kAudioEntryBytes);
    frames_.reserve(available);
    for (size_t i = 0; i < available; ++i) {
        RawAudioEntry entry = parseAudioIndexEntry(bytes.from(i * kAudioEntryBytes));
        // Slots with another magic are dropped one by one. No size or time check is made on this
        // path.
        if (entry.magic == expectedMagic) frames_.push_back(entry.block);
    }
    path_ = indexPath;
    loadPath_ = LoadPath::Index;
    DL_TRACE("%s", indexPath.c_str());
    return true;
}

bool CInfoAdxFile::recoverFromIndex(const std::string& indexPath, ByteView bytes) {
    size_t entryCount = bytes.size() / kAudioEntryBytes;
    uint32_t fixedMagic = 0;
    uint8_t lastAttribute = 0;
    frames_.reserve(entryCount);
    for (size_t i = 0; i < entryCount; ++i) {
        RawAudioEntry entry = parseAudioIndexEntry(bytes.from(i * kAudioEntryBytes));
        // This is taken from every slot, skipped ones included, so the attribute comes from the
        // final whole slot of the bytes.
        lastAttribute = entry.attribute;
        // The first V1 or V2 magic found fixes the magic for the rest of the index. Slots before
        // it, and later slots with the other magic, are skipped.
        if (fixedMagic == 0 && (entry.magic == kEntryMagicV1 || entry.magic == kEntryMagicV2))
            fixedMagic = entry.magic;
        if (fixedMagic == 0 || entry.magic != fixedMagic) continue;
        if (entry.block.size <= kMaxRecordBytes && recoveredTimeIsPlausible(entry.block.time))
            frames_.push_back(entry.block);
    }
    // Recovery stores the same fixed attribute bytes as a data-file scan, except the first, which
    // is the last slot's attribute.
    attributes_ = {lastAttribute, 0, 0, 2, 101};
    path_ = indexPath;
    loadPath_ = LoadPath::Recovery;
    DL_TRACE("%s - Idx Header crashed", indexPath.c_str());
    return true;
}

bool CInfoAdxFile::scanDataFile(const std::string& indexPath) {
    std::string dataPath = companionPath(indexPath, ".adx", ".add");
    // Returns false before mapping anything when the data file is missing or has no bytes.
    if (!isRegularFile(dataPath) || fileSize(dataPath) <= 0) return false;
    MappedFile data;
    if (!data.open(dataPath)) {
        DL_TRACE("Fail to MapViewOfFile");
        return false;
    }
    attributes_ = {0, 0, 0, 2, 101};
    AudioScanResult scan = scanAudioData(ByteView(data.data(), data.size()));
    data.close();
    // Unlike the video scan, an audio scan that finds no record start makes loading fail.
    if (!scan.foundStart) return false;
    frames_ = std::move(scan.blocks);
    DL_TRACE("ADD parsing total frame:%d", int(frames_.size()));
    DL_TRACE("%s", dataPath.c_str());
    path_ = indexPath;
    loadPath_ = LoadPath::DataScan;
    return true;
}

std::string CInfoAdxFile::GetDataPath() const {
    return companionPath(path_, ".adx", ".add");
}

const FRAMEINFOAUDIO* CInfoAdxFile::GetFrame(int index) const {
    // Loading leaves currentIndex_ at -1, so GetFrame() with no argument returns null until
    // setCurrentIndex gives it a valid index.
    if (index == -1) index = currentIndex_;
    if (index < 0 || index >= frameCount()) return nullptr;
    return &frames_[size_t(index)];
}

std::string CInfoAdxFile::SerializeFrames() const {
    return serializeRecords(frames_);
}

bool CInfoAdxFile::DeserializeFrames(std::string_view& archive) {
    return deserializeRecords(archive, frames_);
}

}  // namespace dl

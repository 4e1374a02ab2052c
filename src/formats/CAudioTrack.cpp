/*
 * Keeps a drive's audio index/data pairs in a list, with each block's time converted to
 * milliseconds in a parallel list, and serves the sound in fixed chunks. ReadChunk opens the
 * requested file's data file when it is not already the open one. It fills the chunk block by
 * block from that file and, when the file runs out, from the next file, advancing each file's
 * current block index as it reads. OpenFile always changes the open data file and currentFile_
 * together, so the handle and the index name the same file.
 */
#include "formats/CAudioTrack.h"

#include "formats/RecorderTime.h"
#include "platform/FileProbe.h"
#include "platform/TextCodec.h"
#include "platform/Trace.h"

namespace dl {
namespace {

// Each block record is laid out as a 2-byte marker, a 16-byte time, the block's data, and then a
// 2-byte closing marker.
constexpr size_t kMarkerBytes = 2;
constexpr size_t kTimeBytes = 16;

// The search runs on a lowered copy so that any case of the extension matches, and the cut is
// applied to the original path at the same position. For example, "rec/0001.VDD" becomes
// "rec/0001.add"; a path without ".vdd" comes back unchanged.
std::string audioPathOf(const std::string& path) {
    std::string lower = toLowerAscii(path);
    size_t video = lower.rfind(".vdd");
    if (video == std::string::npos) return path;
    return path.substr(0, video) + ".add" + path.substr(video + 4);
}

bool readBytes(std::FILE* file, void* buffer, size_t count) {
    return std::fread(buffer, 1, count, file) == count;
}

std::vector<int64_t> blockTimesOf(const CInfoAdxFile& pair) {
    std::vector<int64_t> times;
    times.reserve(pair.frames().size());
    for (const FRAMEINFOAUDIO& block : pair.frames())
        times.push_back(TimeToMillis(block.time));
    return times;
}

}  // namespace

CAudioTrack::~CAudioTrack() {
    closeDataFile();
}

// Both lists receive the new entry at the same position, so blockMs_[i] describes files_[i]. The
// times are taken before the pair is moved.
void CAudioTrack::insertPair(size_t position, CInfoAdxFile pair) {
    blockMs_.insert(blockMs_.begin() + long(position), blockTimesOf(pair));
    files_.insert(files_.begin() + long(position), std::move(pair));
}

bool CAudioTrack::AddFile(const std::string& path) {
    CInfoAdxFile pair;
    if (!pair.Load(audioPathOf(path))) return false;
    insertPair(files_.size(), std::move(pair));
    return true;
}

void CAudioTrack::clear() {
    closeDataFile();
    currentFile_ = -1;
    files_.clear();
    blockMs_.clear();
}

int64_t CAudioTrack::blockMs(int fileIndex, int blockIndex) const {
    if (fileIndex < 0 || fileIndex >= int(files_.size())) return 0;
    const std::vector<FRAMEINFOAUDIO>& blocks = files_[size_t(fileIndex)].frames();
    if (blockIndex < 0 || blockIndex >= int(blocks.size())) return 0;
    if (size_t(fileIndex) < blockMs_.size() && blockMs_[size_t(fileIndex)].size() == blocks.size())
        return blockMs_[size_t(fileIndex)][size_t(blockIndex)];
    return TimeToMillis(blocks[size_t(blockIndex)].time);
}

void CAudioTrack::setBlockIndex(int fileIndex, int blockIndex) {
    if (fileIndex >= 0 && fileIndex < int(files_.size()))
        files_[size_t(fileIndex)].setCurrentIndex(blockIndex);
}

// Each accepted pair is inserted at the front, so the list ends up in the reverse of the order in
// which gatherInWindow offers the paths. Pairs with no blocks, or whose span misses the window,
// are refused.
bool CAudioTrack::AddFilesInWindow(const std::string& folder, const TimeWindowMs& window) {
    return gatherInWindow(folder, ".add", window, [this, &window](const std::string& path) {
        CInfoAdxFile pair;
        if (!pair.Load(path) || pair.frameCount() == 0) return false;
        int64_t firstMs = TimeToMillis(pair.frames().front().time);
        int64_t lastMs = TimeToMillis(pair.frames().back().time);
        if (!window.meets(firstMs, lastMs)) return false;
        insertPair(0, std::move(pair));
        return true;
    });
}

void CAudioTrack::closeDataFile() {
    if (dataFile_) std::fclose(dataFile_);
    dataFile_ = nullptr;
}

void CAudioTrack::OpenFile(int index) {
    closeDataFile();
    // The position is dropped before the range check, so a failed or out-of-range open leaves no
    // file current.
    currentFile_ = -1;
    if (index < 0 || index >= int(files_.size())) return;
    dataFile_ = openRegularFile(files_[size_t(index)].GetDataPath());
    if (dataFile_) currentFile_ = index;
}

CAudioTrack::BlockRead CAudioTrack::readBlock(const FRAMEINFOAUDIO& block, uint8_t* slot) {
    // A block larger than its slot cannot be placed: it plays as silence.
    if (block.size > kBlockBytes) return BlockRead::Silent;
    uint8_t marker[kMarkerBytes];
    uint8_t time[kTimeBytes];
    // The marker and the time are read only to move past them to the block's data.
    if (std::fseek(dataFile_, long(block.offset), SEEK_SET) != 0) return BlockRead::Failed;
    if (!readBytes(dataFile_, marker, kMarkerBytes) || !readBytes(dataFile_, time, kTimeBytes))
        return BlockRead::Failed;
    if (!readBytes(dataFile_, slot, block.size)) {
        DL_TRACE("Fail to fread Audio FrameData");
        return BlockRead::Failed;
    }
    readBytes(dataFile_, marker, kMarkerBytes);  // the closing FF D9
    return BlockRead::Read;
}

bool CAudioTrack::fillFromCurrentFile(int blockIndex, int& n) {
    CInfoAdxFile& pair = files_[size_t(currentFile_)];
    // Each block taken advances both the slot n and the file's current index, so after the loop
    // the index points just past the last block used. A Silent block still uses up its slot, which
    // stays zeroed.
    while (n < kBlocksPerChunk && blockIndex < pair.frameCount()) {
        if (readBlock(pair.frames()[size_t(blockIndex)], chunk_.data() + size_t(n) * kBlockBytes) ==
            BlockRead::Failed)
            return false;
        ++n;
        ++blockIndex;
        pair.setCurrentIndex(blockIndex);
    }
    return true;
}

const uint8_t* CAudioTrack::ReadChunk(int fileIndex, int blockIndex) {
    if (fileIndex < 0 || fileIndex >= int(files_.size())) return nullptr;
    if (blockIndex < 0 || blockIndex >= files_[size_t(fileIndex)].frameCount()) return nullptr;
    // The open data file must be this file's (another one would hand out foreign blocks).
    if (!dataFile_ || currentFile_ != fileIndex) OpenFile(fileIndex);
    if (!dataFile_) return nullptr;
    // Zeroing the chunk first is what makes any slot left unfilled below play as silence.
    chunk_.fill(0);
    int n = 0;
    if (!fillFromCurrentFile(blockIndex, n)) return nullptr;
    if (n == kBlocksPerChunk) return chunk_.data();
    // On the last file, a short chunk is returned as it is and the file's index is set to -1,
    // marking that no block follows.
    if (fileIndex + 1 >= int(files_.size())) {
        files_[size_t(fileIndex)].setCurrentIndex(-1);
        return chunk_.data();
    }
    // For example, if six blocks remain from blockIndex, n becomes 6 and the remaining four come
    // from the start of the next file. Only one further file is used, so if that file is also
    // short, the rest of the chunk stays silent.
    OpenFile(fileIndex + 1);
    // A next file that cannot be opened ends the chunk with the blocks read so far.
    if (!dataFile_) return chunk_.data();
    files_[size_t(fileIndex + 1)].setCurrentIndex(0);
    // This fill starts from the slot n left by the first file and continues filling the same
    // chunk.
    if (!fillFromCurrentFile(0, n)) return nullptr;
    return chunk_.data();
}

}  // namespace dl

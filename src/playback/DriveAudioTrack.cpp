/*
 * Holds a drive's audio index files and each block's time in milliseconds, in two parallel
 * vectors, and reads block data from the paired data files through one open stream. ReadChunk()
 * fills a fixed chunk from a (file, block) position. When one file runs out it opens the next, and
 * it moves each file's current index as it reads. AddFilesInWindow() gathers one adjacent run of
 * files that overlap a time window and appends it in ascending name order.
 */
#include "playback/DriveAudioTrack.h"

#include "formats/EntryName.h"
#include "formats/RecorderTime.h"
#include "platform/Trace.h"
#include "playback/DriveChannel.h"

namespace dl {

bool DriveAudioTrack::AddFile(const std::string& path) {
    std::string audioPath = path;
    // Only a final extension of exactly ".vdd" is swapped: "a/01.vdd" loads "a/01.add", and any
    // other path loads as given.
    const size_t dot = audioPath.rfind('.');
    if (dot != std::string::npos && audioPath.substr(dot) == ".vdd")
        audioPath.replace(dot, 4, ".add");
    CInfoAdxFile file;
    if (!file.Load(audioPath) || file.frameCount() == 0) return false;
    std::vector<int64_t> times;
    for (const FRAMEINFOAUDIO& block : file.frames())
        times.push_back(TimeToMillis(block.time));
    files_.push_back(std::move(file));
    blockMs_.push_back(std::move(times));
    return true;
}

bool DriveAudioTrack::AddFilesInWindow(const std::string& folder, int64_t beginMs, int64_t endMs) {
    const std::vector<std::string> paths = driveFilesOf(folder, ".add");
    DriveAudioTrack found;
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
        const int64_t nameSeconds = GetFileStartTime(*it);
        const bool anyTaken = found.fileCount() > 0;
        // Names are walked from the last in sorted order. Once a file has been taken, the first
        // one that is skipped or fails ends the walk, so the files taken sit next to each other in
        // that order.
        if (nameSeconds > 0 && nameSeconds * 1000 > endMs + 1000) {
            if (anyTaken) break;
            continue;
        }
        DriveAudioTrack one;
        const bool meets = one.AddFile(*it) && one.blockMs_[0].back() >= beginMs &&
                           one.blockMs_[0].front() <= endMs;
        if (!meets) {
            if (anyTaken) break;
            continue;
        }
        // Inserting at the front puts the backward walk back into ascending order, before the run
        // is appended after the files already held.
        found.files_.insert(found.files_.begin(), std::move(one.files_[0]));
        found.blockMs_.insert(found.blockMs_.begin(), std::move(one.blockMs_[0]));
    }
    for (size_t i = 0; i < found.files_.size(); ++i) {
        files_.push_back(std::move(found.files_[i]));
        blockMs_.push_back(std::move(found.blockMs_[i]));
    }
    return found.fileCount() > 0;
}

void DriveAudioTrack::clear() {
    closeFile();
    files_.clear();
    blockMs_.clear();
}

int64_t DriveAudioTrack::blockMs(int fileIndex, int blockIndex) const {
    if (fileIndex < 0 || fileIndex >= fileCount()) return 0;
    const std::vector<int64_t>& times = blockMs_[size_t(fileIndex)];
    if (blockIndex < 0 || blockIndex >= int(times.size())) return 0;
    return times[size_t(blockIndex)];
}

void DriveAudioTrack::setBlockIndex(int fileIndex, int blockIndex) {
    if (fileIndex >= 0 && fileIndex < fileCount())
        files_[size_t(fileIndex)].setCurrentIndex(blockIndex);
}

void DriveAudioTrack::OpenFile(int index) {
    closeFile();
    if (index < 0 || index >= fileCount()) return;
    dataFile_.open(files_[size_t(index)].GetDataPath(), std::ios::binary);
    // OpenFile() closes first, so a failed open leaves no current file.
    currentFile_ = dataFile_.is_open() ? index : -1;
}

void DriveAudioTrack::closeFile() {
    if (dataFile_.is_open()) dataFile_.close();
    dataFile_.clear();
    currentFile_ = -1;
}

bool DriveAudioTrack::readBlock(const FRAMEINFOAUDIO& block, uint8_t* slot) {
    if (block.size > kBlockBytes) return false;
    char head[18];
    // Clears an end-of-file or failure state left by an earlier read, which would otherwise make
    // this seek and read fail.
    dataFile_.clear();
    dataFile_.seekg(std::streamoff(block.offset));
    // 18 bytes at block.offset are read and discarded before the block's own bytes.
    if (!dataFile_.read(head, sizeof head)) return false;
    dataFile_.read(reinterpret_cast<char*>(slot), std::streamsize(block.size));
    if (dataFile_.gcount() != std::streamsize(block.size)) {
        DL_TRACE("Fail to fread Audio FrameData");
        return false;
    }
    return true;
}

const uint8_t* DriveAudioTrack::ReadChunk(int fileIndex, int blockIndex) {
    if (fileIndex < 0 || fileIndex >= fileCount()) return nullptr;
    if (blockIndex < 0 || blockIndex >= files_[size_t(fileIndex)].frameCount()) return nullptr;
    if (currentFile_ != fileIndex || !dataFile_.is_open()) OpenFile(fileIndex);
    if (currentFile_ < 0) return nullptr;
    chunk_.fill(0xD5);  // A-law silence
    int filled = 0;
    while (filled < kChunkBlocks) {
        CInfoAdxFile& file = files_[size_t(currentFile_)];
        // Example: a file of 4 blocks read from block 2 gives blocks 2 and 3, then blocks 0 to 7
        // of the next file. At the end of the last file, that file's index is set to -1 and the
        // partly filled chunk is still returned.
        if (blockIndex >= file.frameCount()) {
            if (currentFile_ + 1 >= fileCount()) {
                file.setCurrentIndex(-1);
                break;
            }
            OpenFile(currentFile_ + 1);
            if (currentFile_ < 0) break;
            blockIndex = 0;
            files_[size_t(currentFile_)].setCurrentIndex(0);
            continue;
        }
        if (!readBlock(file.frames()[size_t(blockIndex)], chunk_.data() + filled * kBlockBytes))
            return nullptr;
        ++filled;
        ++blockIndex;
        file.setCurrentIndex(blockIndex);
    }
    return chunk_.data();
}

}  // namespace dl

/*
 * Holds one camera channel's video index files in time order, each with a millisecond table per
 * frame in a parallel vector, plus one data stream open on the current file. Moving through frames
 * changes the current file's current index. Passing into another file goes through crossInto(),
 * which reopens the stream and calls onFileChanged. ReadFrame() reads through that stream into a
 * buffer it shares with ReadFrameAt(), which opens a stream of its own. The peek methods find a
 * position without moving.
 */
#include "playback/DriveChannel.h"

#include <algorithm>

#include "formats/EntryName.h"
#include "formats/RecorderTime.h"
#include "platform/FileSearch.h"
#include "platform/TextCodec.h"
#include "platform/Trace.h"

namespace dl {

std::vector<std::string> driveFilesOf(const std::string& folder, const std::string& extension) {
    std::vector<std::string> paths = findEntries(folder, "*" + extension, EntryKind::File);
    // Compares lowercased ASCII names. The sort is stable, so names equal apart from case keep the
    // order findEntries gave.
    std::stable_sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
        return toLowerAscii(a) < toLowerAscii(b);
    });
    return paths;
}

bool DriveChannel::AddFile(const std::string& path) {
    CInfoVdxFile file;
    if (!file.Load(path, 0) || file.frameCount() == 0) return false;
    std::vector<int64_t> times;
    times.reserve(size_t(file.frameCount()));
    for (const FRAMEINFOVIDEO& frame : file.frames())
        times.push_back(TimeToMillis(frame.time));
    files_.push_back(std::move(file));
    // Each times vector is pushed together with its file, so frameMs_[i] lines up with files_[i]
    // for frameMs().
    frameMs_.push_back(std::move(times));
    return true;
}

bool DriveChannel::AddFilesInWindow(const std::string& folder, int64_t beginMs, int64_t endMs) {
    const std::vector<std::string> paths = driveFilesOf(folder, ".vdd");
    std::vector<DriveChannel> taken;
    DriveChannel found(channelIndex_);
    bool anyTaken = false;
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
        // A file named after the window's end cannot meet it; no need to load it.
        const int64_t nameSeconds = GetFileStartTime(*it);
        // Example: with endMs 10000, a name of second 12 (12000 > 11000) is skipped without
        // loading, and second 11 is loaded. A name read as 0 or less is always loaded.
        if (nameSeconds > 0 && nameSeconds * 1000 > endMs + 1000) {
            if (anyTaken) break;
            continue;
        }
        DriveChannel one(channelIndex_);
        // A file meets the window when its frames overlap it: the last frame is not before beginMs
        // and the first is not after endMs.
        const bool meets = one.AddFile(*it) && one.frameMs_[0].back() >= beginMs &&
                           one.frameMs_[0].front() <= endMs;
        if (!meets) {
            // After a file has been taken, the first miss ends the walk, so only one adjacent run
            // of names is added.
            if (anyTaken) break;
            continue;
        }
        anyTaken = true;
        found.files_.insert(found.files_.begin(), std::move(one.files_[0]));
        found.frameMs_.insert(found.frameMs_.begin(), std::move(one.frameMs_[0]));
    }
    for (size_t i = 0; i < found.files_.size(); ++i) {
        files_.push_back(std::move(found.files_[i]));
        frameMs_.push_back(std::move(found.frameMs_[i]));
    }
    // When nothing is taken, the channel is left unchanged.
    return anyTaken;
}

void DriveChannel::clear() {
    closeFile();
    files_.clear();
    frameMs_.clear();
}

const FRAMEINFOVIDEO* DriveChannel::currentFrame() const {
    if (currentFile_ < 0 || currentFile_ >= fileCount()) return nullptr;
    return files_[size_t(currentFile_)].GetFrame(-1);
}

int DriveChannel::currentFrameIndex() const {
    return currentFrame() ? files_[size_t(currentFile_)].currentIndex() : -1;
}

int64_t DriveChannel::currentFrameMs() const {
    // 0 when there is no current frame, the same value an out-of-range frameMs() gives.
    return currentFrame() ? frameMs(currentFile_, currentFrameIndex()) : 0;
}

int64_t DriveChannel::frameMs(int fileIndex, int frameIndex) const {
    if (fileIndex < 0 || fileIndex >= fileCount()) return 0;
    const std::vector<int64_t>& times = frameMs_[size_t(fileIndex)];
    if (frameIndex < 0 || frameIndex >= int(times.size())) return 0;
    return times[size_t(frameIndex)];
}

uint8_t DriveChannel::currentCodecKind() const {
    return currentFile_ >= 0 && currentFile_ < fileCount()
               ? files_[size_t(currentFile_)].codecKind()
               : 0;
}

void DriveChannel::setFrameIndex(int fileIndex, int frameIndex) {
    if (fileIndex >= 0 && fileIndex < fileCount())
        files_[size_t(fileIndex)].setCurrentIndex(frameIndex);
}

void DriveChannel::OpenFile(int index) {
    closeFile();
    if (index < 0 || index >= fileCount()) return;
    dataFile_.open(files_[size_t(index)].GetDataPath(), std::ios::binary);
    currentFile_ = dataFile_.is_open() ? index : -1;
}

void DriveChannel::closeFile() {
    if (dataFile_.is_open()) dataFile_.close();
    dataFile_.clear();
    currentFile_ = -1;
}

const uint8_t* DriveChannel::ReadFrame(uint32_t offset, uint32_t size) {
    if (currentFile_ < 0) return nullptr;
    // buffer_ only grows, and the returned pointer is valid until the next read overwrites or
    // regrows it.
    if (size > buffer_.size()) buffer_.resize(size);
    if (!dataFile_.is_open()) {
        dataFile_.open(files_[size_t(currentFile_)].GetDataPath(), std::ios::binary);
        if (!dataFile_.is_open()) return nullptr;
    }
    dataFile_.clear();
    dataFile_.seekg(std::streamoff(offset));
    dataFile_.read(reinterpret_cast<char*>(buffer_.data()), std::streamsize(size));
    if (!dataFile_ || dataFile_.gcount() != std::streamsize(size)) {
        DL_TRACE("Fail to fread FrameData");
        // Cleared so the next call can seek; the stream stays open on the current file.
        dataFile_.clear();
        return nullptr;
    }
    return buffer_.data();
}

const uint8_t* DriveChannel::ReadFrameAt(int fileIndex, int frameIndex, uint32_t& size) {
    if (fileIndex < 0 || fileIndex >= fileCount()) return nullptr;
    const FRAMEINFOVIDEO* frame = files_[size_t(fileIndex)].GetFrame(frameIndex);
    if (!frame) return nullptr;
    // A separate stream, so the current file, its stream and its position stay as they were;
    // buffer_ is still shared with ReadFrame().
    std::ifstream in(files_[size_t(fileIndex)].GetDataPath(), std::ios::binary);
    if (frame->size > buffer_.size()) buffer_.resize(frame->size);
    in.seekg(std::streamoff(frame->offset));
    in.read(reinterpret_cast<char*>(buffer_.data()), std::streamsize(frame->size));
    if (!in || in.gcount() != std::streamsize(frame->size)) {
        DL_TRACE("Fail to fread FrameData");
        return nullptr;
    }
    // size is written only on success.
    size = frame->size;
    return buffer_.data();
}

void DriveChannel::crossInto(int fileIndex, int frameIndex) {
    OpenFile(fileIndex);
    if (currentFile_ < 0) return;
    // Called once the new file is open but before its frame index is set; when the open fails it
    // is not called, and no file is current.
    if (onFileChanged) onFileChanged(channelIndex_);
    files_[size_t(fileIndex)].setCurrentIndex(frameIndex);
}

bool DriveChannel::Next() {
    if (!currentFrame()) return false;
    CInfoVdxFile& file = files_[size_t(currentFile_)];
    if (file.currentIndex() + 1 < file.frameCount()) {
        file.setCurrentIndex(file.currentIndex() + 1);
        return true;
    }
    // At the last frame of the last file nothing moves and false is returned.
    if (currentFile_ + 1 >= fileCount()) return false;
    crossInto(currentFile_ + 1, 0);
    // Also false when the next file fails to open; the channel then has no current file.
    return currentFile_ >= 0;
}

bool DriveChannel::Prev() {
    int fileIndex = 0, frameIndex = 0;
    if (!peekPrevious(fileIndex, frameIndex)) return false;
    if (fileIndex == currentFile_)
        files_[size_t(fileIndex)].setCurrentIndex(frameIndex);
    else
        crossInto(fileIndex, frameIndex);
    return currentFile_ >= 0;
}

bool DriveChannel::peekPrevious(int& fileIndex, int& frameIndex) const {
    if (!currentFrame()) return false;
    const int index = currentFrameIndex();
    if (index > 0) {
        fileIndex = currentFile_;
        frameIndex = index - 1;
        return true;
    }
    // An empty previous file stops the step instead of being skipped over; at the first frame of
    // file 0 there is nothing before.
    if (currentFile_ == 0 || files_[size_t(currentFile_ - 1)].frameCount() == 0) return false;
    fileIndex = currentFile_ - 1;
    frameIndex = files_[size_t(fileIndex)].frameCount() - 1;
    return true;
}

bool DriveChannel::peekNextLanding(int& fileIndex, int& frameIndex) const {
    if (!currentFrame()) return false;
    // Starts just after the current frame and goes on through every later file from frame 0,
    // moving nothing.
    int start = currentFrameIndex() + 1;
    for (int f = currentFile_; f < fileCount(); ++f, start = 0) {
        const std::vector<FRAMEINFOVIDEO>& frames = files_[size_t(f)].frames();
        for (int i = start; i < int(frames.size()); ++i)
            if (isLanding(frames[size_t(i)].frameType)) {
                fileIndex = f;
                frameIndex = i;
                return true;
            }
    }
    return false;
}

bool DriveChannel::NextKey(int64_t limitMs) {
    if (!currentFrame()) return false;
    int start = currentFrameIndex() + 1;
    for (int f = currentFile_; f < fileCount(); ++f, start = 0) {
        const std::vector<FRAMEINFOVIDEO>& frames = files_[size_t(f)].frames();
        for (int i = start; i < int(frames.size()); ++i) {
            if (!isLanding(frames[size_t(i)].frameType)) continue;
            // With limitMs 0 the first landing frame is taken; otherwise landing frames at or
            // before it are passed over. Example: a limit of 5000 with landing frames at 4800,
            // 5000 and 5200 lands on 5200.
            if (limitMs != 0 && frameMs(f, i) <= limitMs) continue;
            if (f == currentFile_)
                files_[size_t(f)].setCurrentIndex(i);
            else
                crossInto(f, i);
            return currentFile_ >= 0;
        }
    }
    return false;
}

bool DriveChannel::PrevKey() {
    if (!currentFrame()) return false;
    const uint8_t kind = currentCodecKind();
    // When the current file's codec kind is neither 1 nor 2, this reports success without moving.
    if (kind != 1 && kind != 2) return true;
    int start = currentFrameIndex() - 1;
    for (int f = currentFile_; f >= 0; --f) {
        const std::vector<FRAMEINFOVIDEO>& frames = files_[size_t(f)].frames();
        if (f != currentFile_) start = int(frames.size()) - 1;
        const uint8_t fileKind = files_[size_t(f)].codecKind();
        for (int i = start; i >= 0; --i) {
            // In kind-2 files only frames of type 2 are taken. In files of any other kind every
            // frame qualifies, so from the current file the step is one frame back.
            const bool lands = fileKind == 2 ? frames[size_t(i)].frameType == 2 : true;
            if (!lands) continue;
            if (f == currentFile_)
                files_[size_t(f)].setCurrentIndex(i);
            else
                crossInto(f, i);
            return currentFile_ >= 0;
        }
        // Reached only for an earlier file with no frame to land on; its index is set to -1 before
        // the walk goes to the file before it.
        if (f != currentFile_) files_[size_t(f)].setCurrentIndex(-1);
    }
    return false;
}

bool DriveChannel::SeekForward(int64_t limitMs) {
    if (!currentFrame()) return false;
    int start = currentFrameIndex() + 1;
    for (int f = currentFile_; f < fileCount(); ++f, start = 0) {
        for (int i = start; i < files_[size_t(f)].frameCount(); ++i) {
            // Takes the first frame strictly later than limitMs. Example: current frame at 1000
            // and a limit of 1200, with later frames at 1100, 1200 and 1300, lands on 1300.
            if (frameMs(f, i) <= limitMs) continue;
            if (f == currentFile_)
                files_[size_t(f)].setCurrentIndex(i);
            else
                crossInto(f, i);
            return currentFile_ >= 0;
        }
    }
    return false;
}

bool DriveChannel::SeekBackward(int64_t limitMs) {
    if (!currentFrame()) return false;
    int start = currentFrameIndex() - 1;
    for (int f = currentFile_; f >= 0; --f) {
        if (f != currentFile_) start = files_[size_t(f)].frameCount() - 1;
        for (int i = start; i >= 0; --i) {
            // Walking backward, this takes the nearest frame strictly before limitMs; when there
            // is none it returns false without moving.
            if (frameMs(f, i) >= limitMs) continue;
            if (f == currentFile_)
                files_[size_t(f)].setCurrentIndex(i);
            else
                crossInto(f, i);
            return currentFile_ >= 0;
        }
    }
    return false;
}

}  // namespace dl

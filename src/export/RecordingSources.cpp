/*
 * Feeds video exports from a recording's memory-mapped data files. VdxCameraFrames walks a
 * camera's frames across its files in order. rewind places the walk at a starting frame, next
 * advances it, and readRecord copies the bytes of the frame next last returned. AdxAudioSeconds
 * flattens every audio block of every file into one time-sorted list, and secondAt gathers the
 * blocks of one second from it. Each class keeps one data file mapped at a time and remaps only
 * when the file number changes.
 */
#include "export/RecordingSources.h"

#include <algorithm>

#include "formats/RecorderTime.h"

namespace dl {

namespace {

// Maps the data file of file number `file` unless it is the one mapped already.
bool mapDataFile(MappedFile& data, size_t& mappedFile, size_t file, const std::string& path) {
    // The mapped number is stored before opening, so after a failed open later calls for the same
    // file return false without trying again.
    if (mappedFile == file) return data.isOpen();
    mappedFile = file;
    data.close();
    return data.open(path);
}

bool copyRange(const MappedFile& data, uint64_t offset, uint64_t size, std::string& out) {
    // Written as a subtraction so that offset + size cannot overflow.
    if (offset > data.size() || size > data.size() - offset) return false;
    out.assign(reinterpret_cast<const char*>(data.data()) + offset, size_t(size));
    return true;
}

constexpr size_t kAudioRecordHeaderBytes = 18;  // FF D8 and the block's time stamp
constexpr size_t kAudioSecondBytes = 8000;

}  // namespace

VdxCameraFrames::VdxCameraFrames(std::vector<const CInfoVdxFile*> files)
    : files_(std::move(files)) {
    // Null entries are dropped, so every index into files_ reaches a loaded file.
    std::erase_if(files_, [](const CInfoVdxFile* file) { return file == nullptr; });
}

CodecKind VdxCameraFrames::codecKind() const {
    // With no files these defaults are used instead of reading files_.front().
    return files_.empty() ? CodecKind::Mpeg4 : files_.front()->codecKind();
}

float VdxCameraFrames::frameRate() const {
    return files_.empty() ? 1.0f : files_.front()->GetFrameRate();
}

bool VdxCameraFrames::readFrame(size_t file, size_t frame, std::string& record) {
    const FRAMEINFOVIDEO* info = files_[file]->GetFrame(int(frame));
    if (info == nullptr) return false;
    if (!mapDataFile(data_, mappedFile_, file, files_[file]->GetDataPath())) return false;
    return copyRange(data_, info->offset, info->size, record);
}

bool VdxCameraFrames::firstRecord(std::string& record) {
    for (size_t file = 0; file < files_.size(); ++file)
        if (files_[file]->frameCount() > 0) return readFrame(file, 0, record);
    return false;
}

void VdxCameraFrames::rewind(int64_t startMs) {
    file_ = frame_ = 0;
    for (size_t file = 0; file < files_.size(); ++file) {
        const std::vector<FRAMEINFOVIDEO>& frames = files_[file]->frames();
        for (size_t frame = 0; frame < frames.size(); ++frame) {
            // The walk starts at the last frame with frameType 1 or 2 at or before startMs, and
            // stops at the first later frame. With none it starts at file 0, frame 0.
            if (TimeToMillis(frames[frame].time) > startMs) return;
            if (frames[frame].frameType == 1 || frames[frame].frameType == 2) {
                file_ = file;
                frame_ = frame;
            }
        }
    }
}

bool VdxCameraFrames::next(CameraFrame& frame) {
    // Skips files that are used up, and also empty files.
    while (file_ < files_.size() && frame_ >= size_t(files_[file_]->frameCount())) {
        ++file_;
        frame_ = 0;
    }
    if (file_ >= files_.size()) return false;
    const FRAMEINFOVIDEO& info = files_[file_]->frames()[frame_];
    frame.time = info.time;
    frame.timeMs = TimeToMillis(info.time);
    frame.frameType = info.frameType;
    // Points into the file's index vector, so it stays valid only while the files outlive this
    // object.
    frame.info = &info;
    frame.frameIndex = int(frame_);
    frame.frameCount = files_[file_]->frameCount();
    currentFile_ = file_;
    currentFrame_ = frame_++;
    return true;
}

std::vector<std::string> VdxCameraFrames::currentFiles() const {
    const CInfoVdxFile* file = currentFile();
    if (!file) return {};
    return {file->path(), file->GetDataPath()};
}

bool VdxCameraFrames::readRecord(std::string& record) {
    if (currentFile_ >= files_.size()) return false;
    return readFrame(currentFile_, currentFrame_, record);
}

const FRAMEINFOVIDEO* VdxCameraFrames::currentInfo() const {
    if (currentFile_ >= files_.size()) return nullptr;
    return files_[currentFile_]->GetFrame(int(currentFrame_));
}

const CInfoVdxFile* VdxCameraFrames::currentFile() const {
    return currentFile_ < files_.size() ? files_[currentFile_] : nullptr;
}

AdxAudioSeconds::AdxAudioSeconds(std::vector<const CInfoAdxFile*> files)
    : files_(std::move(files)) {
    std::erase_if(files_, [](const CInfoAdxFile* file) { return file == nullptr; });
    for (size_t file = 0; file < files_.size(); ++file)
        for (size_t index = 0; index < files_[file]->frames().size(); ++index)
            blocks_.push_back({TimeToMillis(files_[file]->frames()[index].time), file, index});
    std::stable_sort(blocks_.begin(), blocks_.end(),
                     [](const Block& a, const Block& b) { return a.timeMs < b.timeMs; });
}

bool AdxAudioSeconds::appendBlock(const Block& block, std::string& audio) {
    const FRAMEINFOAUDIO& info = files_[block.file]->frames()[block.index];
    if (!mapDataFile(data_, mappedFile_, block.file, files_[block.file]->GetDataPath()))
        return false;
    std::string samples;
    if (!copyRange(data_, uint64_t(info.offset) + kAudioRecordHeaderBytes, info.size, samples))
        return false;
    // The loop in secondAt keeps audio below 8000 bytes here, so the subtraction cannot wrap. The
    // last block is cut to fit: three 3000-byte blocks give 3000, 3000 and 2000.
    audio += samples.substr(0, kAudioSecondBytes - audio.size());
    return true;
}

bool AdxAudioSeconds::secondAt(int64_t timeMs, std::string& audio) {
    audio.clear();
    // Finds the first block at or after timeMs in the sorted list.
    auto it = std::lower_bound(blocks_.begin(), blocks_.end(), timeMs,
                               [](const Block& block, int64_t t) { return block.timeMs < t; });
    for (; it != blocks_.end() && it->timeMs < timeMs + 1000 && audio.size() < kAudioSecondBytes;
         ++it)
        appendBlock(*it, audio);
    return !audio.empty();
}

}  // namespace dl

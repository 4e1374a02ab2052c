/*
 * Holds one camera channel's video index/data pairs in time order, each with its frame times
 * converted to milliseconds in a parallel list. The play position is the current file together
 * with that file's current index. The stepping methods search forward or backward across files
 * with a predicate through findForward and findBackward, then move with moveTo, which reopens the
 * data file and notifies the listener only when the file changes. ReadFrame reads from the current
 * file's open data file into the buffer reserved for this channel number, so each read may
 * overwrite the bytes of the previous one. ReadFrameAt reads any file through its own short-lived
 * handle.
 */
#include "formats/CDriveRecChannel.h"

#include "formats/RecorderTime.h"
#include "platform/FileProbe.h"
#include "platform/Trace.h"

namespace dl {
namespace {

// No frame record comes near this; a larger request is a damaged index, not a frame.
constexpr uint32_t kMaxFrameBytes = 64u << 20;

// Frame types 1 and 2 both count as decodable on their own; NextKey and peekNextLanding use this
// test, while PrevKey uses isLandingFrame.
bool decodesOnItsOwn(const FRAMEINFOVIDEO& frame) {
    return frame.frameType == 1 || frame.frameType == 2;
}

// The frame that PrevKey lands on in a file of this codec kind.
bool isLandingFrame(CodecKind codecKind, const FRAMEINFOVIDEO& frame) {
    // In a JPEG file every frame qualifies; otherwise only frame type 2 does, so PrevKey passes
    // over type-1 frames that NextKey stops at.
    return codecKind == CodecKind::Jpeg || frame.frameType == 2;
}

std::vector<int64_t> frameTimesOf(const CInfoVdxFile& pair) {
    std::vector<int64_t> times;
    times.reserve(pair.frames().size());
    for (const FRAMEINFOVIDEO& frame : pair.frames())
        times.push_back(TimeToMillis(frame.time));
    return times;
}

// A short read counts as a failure just like a failed seek.
bool readExactly(std::FILE* file, uint32_t offset, uint8_t* buffer, uint32_t size) {
    if (std::fseek(file, long(offset), SEEK_SET) != 0) return false;
    return std::fread(buffer, 1, size, file) == size;
}

}  // namespace

CDriveRecChannel::CDriveRecChannel(int channelIndex, ChannelReadBuffers& buffers,
                                   FileBoundaryListener* listener)
    : channelIndex_(channelIndex), buffers_(buffers), listener_(listener) {}

CDriveRecChannel::~CDriveRecChannel() {
    closeDataFile();
}

// The loader receives mapType_, so setMapType must be called before files are added for the
// setting to affect them.
bool CDriveRecChannel::loadPair(const std::string& path, CInfoVdxFile& pair) const {
    return pair.Load(path, 0, mapType_);
}

// Both lists receive the new entry at the same position, so frameMs_[i] describes files_[i]. The
// times are taken before the pair is moved.
void CDriveRecChannel::insertPair(size_t position, CInfoVdxFile pair) {
    frameMs_.insert(frameMs_.begin() + long(position), frameTimesOf(pair));
    files_.insert(files_.begin() + long(position), std::move(pair));
}

bool CDriveRecChannel::AddFile(const std::string& path) {
    CInfoVdxFile pair;
    if (!loadPair(path, pair)) return false;
    insertPair(files_.size(), std::move(pair));
    return true;
}

bool CDriveRecChannel::AddFileWithFrames(const std::string& path) {
    CInfoVdxFile pair;
    // A pair that loads but holds no frames is refused here, whereas AddFile keeps it.
    if (!loadPair(path, pair) || pair.frameCount() == 0) return false;
    insertPair(files_.size(), std::move(pair));
    return true;
}

void CDriveRecChannel::clear() {
    closeDataFile();
    currentFile_ = -1;
    files_.clear();
    frameMs_.clear();
}

bool CDriveRecChannel::AddFilesInWindow(const std::string& folder, const TimeWindowMs& window) {
    return gatherInWindow(folder, ".vdd", window, [this, &window](const std::string& path) {
        CInfoVdxFile pair;
        if (!loadPair(path, pair) || pair.frameCount() == 0) return false;
        if (!window.meets(TimeToMillis(pair.GetFirstTime()), TimeToMillis(pair.GetLastTime())))
            return false;
        // Each accepted pair goes to the front, so the list order is the reverse of the order in
        // which gatherInWindow offers the paths.
        insertPair(0, std::move(pair));
        return true;
    });
}

// The span relies on files_ being in time order: it takes the first file's first time and the last
// file's last time.
bool CDriveRecChannel::GetTimeSpan(SYSTEMTIME& first, SYSTEMTIME& last) const {
    if (files_.empty()) {
        first = last = SYSTEMTIME{};
        return false;
    }
    first = files_.front().GetFirstTime();
    last = files_.back().GetLastTime();
    return true;
}

bool CDriveRecChannel::GetFirstLastDataPath(std::string& first, std::string& last) const {
    if (files_.empty()) {
        first = last = "0000000000";
        return false;
    }
    first = files_.front().GetDataPath();
    last = files_.back().GetDataPath();
    return true;
}

void CDriveRecChannel::closeDataFile() {
    if (dataFile_) std::fclose(dataFile_);
    dataFile_ = nullptr;
}

void CDriveRecChannel::OpenFile(int index) {
    closeDataFile();
    currentFile_ = -1;
    if (index < 0 || index >= int(files_.size())) return;
    dataFile_ = openRegularFile(files_[size_t(index)].GetDataPath());
    if (dataFile_) currentFile_ = index;
}

const uint8_t* CDriveRecChannel::ReadFrame(uint32_t offset, uint32_t size) {
    // The size is checked before reserving, so a damaged index cannot ask the shared buffer for
    // more than kMaxFrameBytes.
    if (size > kMaxFrameBytes) {
        DL_TRACE("Fail to fread FrameData");
        return nullptr;
    }
    uint8_t* buffer = buffers_.reserve(channelIndex_, size);
    if (!buffer) return nullptr;
    // When no data file is open but a valid file is current, that file is opened here and stays
    // open for later reads.
    if (!dataFile_) {
        if (currentFile_ < 0 || currentFile_ >= int(files_.size())) return nullptr;
        dataFile_ = openRegularFile(files_[size_t(currentFile_)].GetDataPath());
        if (!dataFile_) return nullptr;
    }
    if (!readExactly(dataFile_, offset, buffer, size)) {
        DL_TRACE("Fail to fread FrameData");
        return nullptr;
    }
    // lastReadSize_ is updated only after a complete read, so a failed read leaves the previous
    // size in place.
    lastReadSize_ = int(size);
    return buffer;
}

FrameBytes CDriveRecChannel::ReadFrameAt(int fileIndex, int frameIndex) {
    if (fileIndex < 0 || fileIndex >= int(files_.size())) return {};
    const CInfoVdxFile& pair = files_[size_t(fileIndex)];
    const FRAMEINFOVIDEO* frame = pair.GetFrame(frameIndex);
    if (!frame || frame->size > kMaxFrameBytes) return {};
    uint8_t* buffer = buffers_.reserve(channelIndex_, frame->size);
    // The handle is closed with fclose on every return path, and the channel's own open data file
    // and position are left untouched.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(openRegularFile(pair.GetDataPath()),
                                                         std::fclose);
    if (!buffer || !file) return {};
    if (!readExactly(file.get(), frame->offset, buffer, frame->size)) {
        DL_TRACE("Fail to fread FrameData");
        return {};
    }
    lastReadSize_ = int(frame->size);
    return {buffer, frame->size};
}

const FRAMEINFOVIDEO* CDriveRecChannel::currentFrame() const {
    if (currentFile_ < 0 || currentFile_ >= int(files_.size())) return nullptr;
    // GetFrame receives -1, the same convention ReadFrameAt documents for "that file's current
    // frame".
    return files_[size_t(currentFile_)].GetFrame(-1);
}

int CDriveRecChannel::currentFrameIndex() const {
    return currentFrame() ? files_[size_t(currentFile_)].currentIndex() : -1;
}

int64_t CDriveRecChannel::frameMs(int fileIndex, int frameIndex) const {
    if (fileIndex < 0 || fileIndex >= int(files_.size())) return 0;
    const std::vector<FRAMEINFOVIDEO>& frames = files_[size_t(fileIndex)].frames();
    if (frameIndex < 0 || frameIndex >= int(frames.size())) return 0;
    // A pair changed through files() after it was added has no converted times.
    if (size_t(fileIndex) < frameMs_.size() && frameMs_[size_t(fileIndex)].size() == frames.size())
        return frameMs_[size_t(fileIndex)][size_t(frameIndex)];
    return TimeToMillis(frames[size_t(frameIndex)].time);
}

int64_t CDriveRecChannel::currentFrameMs() const {
    return frameMs(currentFile_, currentFrameIndex());
}

void CDriveRecChannel::setFrameIndex(int fileIndex, int frameIndex) {
    if (fileIndex >= 0 && fileIndex < int(files_.size()))
        files_[size_t(fileIndex)].setCurrentIndex(frameIndex);
}

std::optional<CodecKind> CDriveRecChannel::currentCodecKind() const {
    if (currentFile_ < 0 || currentFile_ >= int(files_.size())) return {};
    return files_[size_t(currentFile_)].codecKind();
}

bool CDriveRecChannel::isLandingAt(int fileIndex, int frameIndex) const {
    return decodesOnItsOwn(files_[size_t(fileIndex)].frames()[size_t(frameIndex)]);
}

// Starts from the frame after the current one, as NextKey(0) does, but only reports the target
// without moving.
bool CDriveRecChannel::peekNextLanding(int& fileIndex, int& frameIndex) const {
    if (!currentFrame()) return false;
    FrameRef target = findForward(currentFile_, currentFrameIndex() + 1,
                                  [this](int f, int i) { return isLandingAt(f, i); });
    fileIndex = target.file;
    frameIndex = target.frame;
    return target.file >= 0;
}

bool CDriveRecChannel::peekPrevious(int& fileIndex, int& frameIndex) const {
    if (!currentFrame()) return false;
    if (currentFrameIndex() > 0) {
        fileIndex = currentFile_;
        frameIndex = currentFrameIndex() - 1;
        return true;
    }
    // At the start of a file, the step goes to the previous file's last frame, as Prev does. An
    // empty previous file ends the search even if earlier files hold frames.
    int previous = currentFile_ - 1;
    if (previous < 0 || files_[size_t(previous)].frameCount() == 0) return false;
    fileIndex = previous;
    frameIndex = files_[size_t(previous)].frameCount() - 1;
    return true;
}

// OpenFile runs first so that the listener, when notified, already sees the new file as current;
// the frame index is set last.
void CDriveRecChannel::crossTo(int fileIndex, int frameIndex) {
    OpenFile(fileIndex);
    if (listener_ && listener_->followsChannel(channelIndex_))
        listener_->channelFileChanged(channelIndex_);
    files_[size_t(fileIndex)].setCurrentIndex(frameIndex);
}

// Within the same file only the index changes, with no reopen and no listener call.
void CDriveRecChannel::moveTo(const FrameRef& target) {
    if (target.file != currentFile_)
        crossTo(target.file, target.frame);
    else
        files_[size_t(target.file)].setCurrentIndex(target.frame);
}

CDriveRecChannel::FrameRef CDriveRecChannel::findForward(int fromFile, int fromFrame,
                                                         const FramePredicate& wanted) const {
    for (int file = fromFile; file < int(files_.size()); ++file) {
        int count = files_[size_t(file)].frameCount();
        // Only the starting file begins at fromFrame, clamped to 0; later files are scanned from
        // their first frame.
        for (int frame = file == fromFile ? std::max(fromFrame, 0) : 0; frame < count; ++frame)
            if (wanted(file, frame)) return {file, frame};
    }
    return {};
}

CDriveRecChannel::FrameRef CDriveRecChannel::findBackward(int fromFile, int fromFrame,
                                                          const FramePredicate& wanted) const {
    for (int file = fromFile; file >= 0; --file) {
        int last = files_[size_t(file)].frameCount() - 1;
        // A fromFrame of -1 (the index before frame 0) makes start -1, so the starting file is
        // skipped. An empty file gives last -1 and is skipped the same way.
        int start = file == fromFile ? std::min(fromFrame, last) : last;
        for (int frame = start; frame >= 0; --frame)
            if (wanted(file, frame)) return {file, frame};
    }
    return {};
}

bool CDriveRecChannel::Next() {
    if (currentFile_ < 0) return false;
    int next = files_[size_t(currentFile_)].currentIndex() + 1;
    // Any frame qualifies, so this is simply the next frame, taken from the next non-empty file
    // when this one ends.
    FrameRef target = findForward(currentFile_, next, [](int, int) { return true; });
    if (target.file < 0) return false;
    moveTo(target);
    return true;
}

bool CDriveRecChannel::Prev() {
    if (currentFile_ < 0) return false;
    CInfoVdxFile& pair = files_[size_t(currentFile_)];
    if (pair.currentIndex() > 0) {
        pair.setCurrentIndex(pair.currentIndex() - 1);
        return true;
    }
    int previous = currentFile_ - 1;
    if (previous < 0 || files_[size_t(previous)].frameCount() == 0) return false;
    crossTo(previous, files_[size_t(previous)].frameCount() - 1);
    return true;
}

bool CDriveRecChannel::NextKey(int64_t limitMs) {
    if (currentFile_ < 0) return false;
    int next = files_[size_t(currentFile_)].currentIndex() + 1;
    FrameRef target = findForward(currentFile_, next, [this, limitMs](int f, int i) {
        // A limitMs of 0 turns the time test off, so the search then stops at the first frame of
        // type 1 or 2.
        return isLandingAt(f, i) && (limitMs == 0 || frameMs(f, i) > limitMs);
    });
    if (target.file < 0) return false;
    moveTo(target);
    return true;
}

bool CDriveRecChannel::PrevKey() {
    if (currentFile_ < 0) return false;
    CInfoVdxFile& pair = files_[size_t(currentFile_)];
    const CodecKind codec = pair.codecKind();
    // For any other codec, the call reports success without moving.
    if (codec != CodecKind::Jpeg && codec != CodecKind::Mpeg4) return true;
    auto landing = [this, codec](int f, int i) {
        return isLandingFrame(codec, files_[size_t(f)].frames()[size_t(i)]);
    };
    // findBackward may run on into earlier files, but only a result inside the current file is
    // accepted here.
    FrameRef here = findBackward(currentFile_, pair.currentIndex() - 1, landing);
    if (here.file == currentFile_) {
        pair.setCurrentIndex(here.frame);
        return true;
    }
    int previous = currentFile_ - 1;
    if (previous < 0) return false;
    const CodecKind previousCodec = files_[size_t(previous)].codecKind();
    // The previous file is searched with its own codec's rule, starting from its last frame.
    FrameRef there = findBackward(
        previous, files_[size_t(previous)].frameCount() - 1, [this, previousCodec](int f, int i) {
            return isLandingFrame(previousCodec, files_[size_t(f)].frames()[size_t(i)]);
        });
    // When the previous file has no landing frame, the channel still crosses to it with index -1,
    // and the call returns false.
    crossTo(previous, there.file == previous ? there.frame : -1);
    return there.file == previous;
}

bool CDriveRecChannel::SeekForward(int64_t limitMs) {
    if (currentFile_ < 0) return false;
    int next = files_[size_t(currentFile_)].currentIndex() + 1;
    // For example, from index 0 with frames at 1000, 1040 and 1080 ms and a limitMs of 1050, the
    // search skips 1040 and lands on 1080.
    FrameRef target = findForward(
        currentFile_, next, [this, limitMs](int f, int i) { return frameMs(f, i) > limitMs; });
    if (target.file < 0) return false;
    moveTo(target);
    return true;
}

bool CDriveRecChannel::SeekBackward(int64_t limitMs) {
    if (currentFile_ < 0) return false;
    int previous = files_[size_t(currentFile_)].currentIndex() - 1;
    FrameRef target = findBackward(
        currentFile_, previous, [this, limitMs](int f, int i) { return frameMs(f, i) < limitMs; });
    if (target.file < 0) return false;
    moveTo(target);
    return true;
}

}  // namespace dl

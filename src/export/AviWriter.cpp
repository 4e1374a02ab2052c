/*
 * Builds the AVI in one forward pass through a ReplacingFile, going back only to patch sizes and
 * headers. Open writes the RIFF header with placeholder headers and an empty super index per
 * stream, then starts the movi list. Every sample goes through writeChunk, which first asks
 * makeRoom whether the current RIFF segment can hold it and its pending indexes; if not, the
 * segment is closed and an AVIX segment begun. Close writes the last segment's indexes, patches
 * the counts at the offsets noted on the way, and commits the file, while Abandon and the
 * destructor drop it. Any failed step clears ok_, and writes are refused after that.
 */
#include "export/AviWriter.h"

#include <algorithm>
#include <cmath>

#include "export/RiffBytes.h"

namespace dl {

using namespace avi;

namespace {

std::string streamNumber(size_t index) {
    // Two digits from the index: 5 gives "05" and 12 gives "12".
    char digits[3] = {char('0' + index / 10 % 10), char('0' + index % 10), '\0'};
    return digits;
}

uint32_t rateTimes100(float frameRate) {
    // The rate in hundredths, to go with a scale of 100: 29.97 gives 2997.
    return uint32_t(std::lround(double(frameRate) * 100.0));
}

}  // namespace

AviWriter::AviWriter(Limits limits) : limits_(limits) {
    // The limit can be lowered but never raised above kRiffLimitBytes.
    limits_.riffBytes = std::min<uint64_t>(limits_.riffBytes, kRiffLimitBytes);
}

AviWriter::~AviWriter() {
    Abandon();
}

bool AviWriter::fail() {
    ok_ = false;
    return false;
}

void AviWriter::reset() {
    // The file's error is kept before the file is dropped, so error() still returns it after
    // Close.
    if (file_ && !file_->error().empty()) error_ = file_->error();
    file_.reset();
    streams_.clear();
    idx1_.clear();
    textStream_ = audioStream_ = -1;
    ok_ = false;
    videoCounter_ = textCounter_ = audioCounter_ = firstSegmentFrames_ = riffSegments_ = 0;
    firstSegment_ = true;
}

bool AviWriter::Open(const std::string& path, int codec, bool audio, bool text, int width,
                     int height, float frameRate) {
    // Any file still open is dropped first, and the last error is forgotten.
    Abandon();
    error_ = {};
    bool validCodec = codec == kCodecJpeg || codec == kCodecMpeg4;
    // These refusals come before a file is made, so error() stays empty and ok_ stays false.
    if (width < 0 || height < 0 || !(frameRate > 0) || !validCodec) return false;
    width_ = width;
    height_ = height;
    frameRate_ = frameRate;
    file_ = std::make_unique<ReplacingFile>(path, limits_.capacityBytes);
    ok_ = file_->open();
    // The streams are needed for the header list; a failed open is caught by the check that
    // follows.
    addStreams(codec, audio, text);
    if (!ok_ || !writeHeaderList() || !startMovi()) {
        Abandon();
        return false;
    }
    return true;
}

void AviWriter::addStreams(int codec, bool audio, bool text) {
    std::string handler = codec == kCodecJpeg ? "MJPG" : "divx";
    Stream video;
    video.header = {.type = "vids",
                    .handler = handler,
                    .scale = 100,
                    .rate = rateTimes100(frameRate_),
                    .quality = 100,
                    .frame = {0, 0, int16_t(width_), int16_t(height_)}};
    video.format = bitmapInfoPayload(width_, height_, handler);
    streams_.push_back(video);
    if (text) {
        Stream textStream;
        textStream.header = {
            .type = "txts",
            .handler = "DRAW",
            .scale = 100,
            .rate = rateTimes100(frameRate_),
            .suggestedBufferBytes = 100,
            .frame = {0, int16_t(height_), int16_t(width_), int16_t(height_ + 20)}};
        textStream.format = riff::u32Bytes(4);
        textStream_ = int(streams_.size());
        streams_.push_back(textStream);
    }
    if (audio) {
        Stream audioStream;
        audioStream.header = {.type = "auds",
                              .handler = "",
                              .scale = 8000,
                              .rate = 8000,
                              .suggestedBufferBytes = kAudioSampleBytes,
                              .sampleBytes = kAudioSampleBytes,
                              .frame = {}};
        audioStream.format = aLawFormatPayload();
        audioStream_ = int(streams_.size());
        streams_.push_back(audioStream);
    }
    static const char* const kKinds[] = {"dc", "tx", "wb"};
    for (size_t i = 0; i < streams_.size(); ++i) {
        // Stream 0 is always video. With text and audio the ids are 00dc, 01tx and 02wb; with
        // audio only they are 00dc and 01wb.
        int kind = int(i) == audioStream_ ? 2 : int(i) == textStream_ ? 1 : 0;
        streams_[i].chunkId = streamNumber(i) + kKinds[kind];
        streams_[i].indexId = "ix" + streamNumber(i);
    }
}

// RIFF header, then the header list with every stream's header, format and a super
// index with room for kSuperIndexCapacity entries, then the OpenDML list. Offsets of
// the parts patched at Close are noted on the way.
bool AviWriter::writeHeaderList() {
    std::string items = chunk("avih", mainHeaderPayload({}));
    // 12 bytes of RIFF header plus 12 of the hdrl list header put the first item at 24, so the
    // avih payload starts at 32, after its 8-byte chunk header.
    uint64_t hdrlItemsOffset = 12 + 12;
    avihOffset_ = hdrlItemsOffset + 8;
    for (Stream& stream : streams_) {
        std::string strl = chunk("strh", streamHeaderPayload(stream.header));
        strl += chunk("strf", stream.format);
        std::string indx = superIndexPayload(stream.chunkId, {}, kSuperIndexCapacity);
        // The payload offset is the start of the items, plus the items so far, the 12-byte strl
        // list header, the strh and strf chunks, and the 8-byte indx chunk header.
        stream.indxOffset = hdrlItemsOffset + items.size() + 12 + strl.size() + 8;
        strl += chunk("indx", indx);
        // The strh payload comes right after the strl list header and its own 8-byte chunk header.
        stream.strhOffset = hdrlItemsOffset + items.size() + 12 + 8;
        items += listHeader("strl", uint32_t(strl.size())) + strl;
    }
    std::string odml = chunk("dmlh", dmlhPayload(0));
    dmlhOffset_ = hdrlItemsOffset + items.size() + 12 + 8;
    items += listHeader("odml", uint32_t(odml.size())) + odml;

    std::string head;
    riff::putFourCc(head, "RIFF");
    // A size placeholder, patched when the segment is closed.
    riff::putU32(head, 0);
    riff::putFourCc(head, "AVI ");
    head += listHeader("hdrl", uint32_t(items.size())) + items;
    if (!comment_.empty()) {
        std::string info = chunk("ICMT", comment_ + '\0');
        head += listHeader("INFO", uint32_t(info.size())) + info;
    }
    riffOffset_ = 0;
    riffSegments_ = 1;
    // A failed write clears ok_ through fail and returns false.
    return file_->write(head) || fail();
}

bool AviWriter::startMovi() {
    // The movi list is written with a size of 0; closeSegment patches it at this offset.
    moviListOffset_ = file_->sizeBytes();
    return file_->write(listHeader("movi", 0)) || fail();
}

bool AviWriter::WriteVideo(const void* data, size_t size, bool key, int height) {
    // A picture of another height is refused without marking the file as failed.
    if (!isOpen() || !ok_ || height != height_) return false;
    if (!writeChunk(streams_[0], data, size, key)) return false;
    if (firstSegment_) ++firstSegmentFrames_;
    ++videoCounter_;
    return true;
}

void AviWriter::SkipVideo() {
    if (!isOpen() || !ok_) return;
    // A zero-size chunk marks the empty slot. The text count moves with the video count, so the
    // text stream's length keeps pace.
    if (writeChunk(streams_[0], nullptr, 0, false) && firstSegment_) ++firstSegmentFrames_;
    ++videoCounter_;
    if (textStream_ >= 0) ++textCounter_;
}

bool AviWriter::WriteAudio(const void* data, size_t size) {
    if (!isOpen() || !ok_ || audioStream_ < 0) return false;
    // The second starts as silence, and at most kAudioSampleBytes of the data are copied over it.
    std::string second(kAudioSampleBytes, char(kALawSilence));
    if (data != nullptr)
        std::copy_n(static_cast<const char*>(data), std::min(size, kAudioSampleBytes),
                    second.begin());
    if (!writeChunk(streams_[size_t(audioStream_)], second.data(), second.size(), true))
        return false;
    ++audioCounter_;
    return true;
}

bool AviWriter::writeChunk(Stream& stream, const void* data, size_t size, bool key) {
    // Room is made before the offset is taken, because a new segment moves the write position.
    if (!makeRoom(chunkBytes(size))) return false;
    uint64_t at = file_->sizeBytes();
    std::string header;
    riff::putFourCc(header, stream.chunkId);
    riff::putU32(header, uint32_t(size));
    bool written = file_->write(header) && file_->write(data, size);
    // RIFF chunks are padded to an even size, so an odd-sized chunk gets one zero byte.
    if (written && (size & 1)) written = file_->write("", 1);
    if (!written) return fail();
    // Standard index entries point past the 8-byte chunk header, at the data itself.
    stream.segmentEntries.push_back({at + 8, uint32_t(size), key});
    stream.header.suggestedBufferBytes =
        std::max(stream.header.suggestedBufferBytes, uint32_t(size));
    // idx1 covers only the first segment. Its offsets count from the "movi" four-character code, 8
    // bytes into the movi list.
    if (firstSegment_)
        idx1_.push_back({stream.chunkId, key ? kIndexKeyFrame : 0,
                         uint32_t(at - (moviListOffset_ + 8)), uint32_t(size)});
    return true;
}

// Bytes the indexes of the open segment will take when it is closed, counting one more
// entry for the chunk about to be written.
uint64_t AviWriter::pendingIndexBytes() const {
    uint64_t bytes = 0;
    for (const Stream& stream : streams_)
        bytes += chunkBytes(kStandardIndexHeaderBytes +
                            (stream.segmentEntries.size() + 1) * kStandardIndexEntryBytes);
    if (firstSegment_) bytes += chunkBytes((idx1_.size() + 1) * kIdx1EntryBytes);
    return bytes;
}

bool AviWriter::makeRoom(uint64_t chunkBytes) {
    uint64_t segmentBytes = file_->sizeBytes() - riffOffset_;
    bool segmentHasChunks = file_->sizeBytes() > moviListOffset_ + 12;
    // A segment whose movi list holds no chunk yet always takes the chunk, so a chunk larger than
    // the limit is written instead of opening segment after segment.
    if (segmentBytes + chunkBytes + pendingIndexBytes() <= limits_.riffBytes || !segmentHasChunks)
        return true;
    return closeSegment() && startExtensionSegment();
}

bool AviWriter::closeSegment() {
    for (Stream& stream : streams_) {
        if (stream.segmentEntries.empty()) continue;
        // A stream whose super index already has all kSuperIndexCapacity entries fails the file.
        if (stream.superEntries.size() >= kSuperIndexCapacity) return fail();
        uint64_t at = file_->sizeBytes();
        std::string index = standardIndexChunk(stream.indexId, stream.chunkId, moviListOffset_,
                                               stream.segmentEntries);
        if (!file_->write(index)) return fail();
        stream.superEntries.push_back(
            {at, uint32_t(index.size()), uint32_t(stream.segmentEntries.size())});
        stream.segmentEntries.clear();
    }
    uint64_t end = file_->sizeBytes();
    // The movi list size counts everything after its 8-byte header, the standard indexes included.
    if (!file_->patch(moviListOffset_ + 4, riff::u32Bytes(uint32_t(end - moviListOffset_ - 8))))
        return fail();
    if (firstSegment_) {
        // idx1 follows the first movi list inside the first RIFF, and its entries are then freed.
        if (!file_->write(idx1Chunk(idx1_))) return fail();
        idx1_.clear();
        idx1_.shrink_to_fit();
    }
    end = file_->sizeBytes();
    // The RIFF size counts everything after its own 8-byte header.
    return file_->patch(riffOffset_ + 4, riff::u32Bytes(uint32_t(end - riffOffset_ - 8))) || fail();
}

bool AviWriter::startExtensionSegment() {
    firstSegment_ = false;
    // The new segment starts at the current end of the file.
    riffOffset_ = file_->sizeBytes();
    std::string head;
    riff::putFourCc(head, "RIFF");
    riff::putU32(head, 0);
    riff::putFourCc(head, "AVIX");
    if (!file_->write(head)) return fail();
    ++riffSegments_;
    return startMovi();
}

bool AviWriter::patchHeaders() {
    Stream& video = streams_[0];
    video.header.length = uint32_t(videoCounter_);
    if (textStream_ >= 0) streams_[size_t(textStream_)].header.length = uint32_t(textCounter_);
    if (audioStream_ >= 0) streams_[size_t(audioStream_)].header.length = uint32_t(audioCounter_);

    MainHeader main;
    // At 25 fps this is 40000 microseconds per frame.
    main.microSecPerFrame = uint32_t(std::lround(1e6 / double(frameRate_)));
    // Capped at 4e9 so the value fits in 32 bits.
    main.maxBytesPerSec = uint32_t(std::min<double>(
        double(video.header.suggestedBufferBytes) * frameRate_ + kAudioSampleBytes, 4e9));
    // The main header counts only the first segment's frames; dmlh is patched with the count over
    // all segments.
    main.totalFrames = uint32_t(firstSegmentFrames_);
    main.streams = uint32_t(streams_.size());
    main.suggestedBufferBytes = video.header.suggestedBufferBytes;
    main.width = uint32_t(width_);
    main.height = uint32_t(height_);
    bool patched = file_->patch(avihOffset_, mainHeaderPayload(main)) &&
                   file_->patch(dmlhOffset_, dmlhPayload(uint32_t(videoCounter_)));
    for (const Stream& stream : streams_) {
        patched = patched && file_->patch(stream.strhOffset, streamHeaderPayload(stream.header)) &&
                  file_->patch(
                      stream.indxOffset,
                      superIndexPayload(stream.chunkId, stream.superEntries, kSuperIndexCapacity));
    }
    return patched || fail();
}

bool AviWriter::Close() {
    if (!isOpen()) return false;
    // Each step runs only if the ones before it succeeded, so the file is committed only when
    // everything was written. The writer is reset either way.
    bool complete = ok_ && closeSegment() && patchHeaders() && file_->commit();
    reset();
    return complete;
}

void AviWriter::Abandon() {
    // The file being written is dropped, leaving the target as it was.
    if (file_) file_->abandon();
    reset();
}

FileError AviWriter::error() const {
    // While a file is open its own error is returned; afterwards, the error saved by reset.
    return file_ ? file_->error() : error_;
}

}  // namespace dl

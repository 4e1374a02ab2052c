/*
 * Reads one frame record at a time into a buffer reused on every call. The open file is kept while
 * the same path is asked for again, and another path opens that file instead.
 */
#include "playback/FrameRecordReader.h"

#include "platform/FileProbe.h"
#include "platform/Trace.h"

namespace dl {

const uint8_t* FrameRecordReader::read(const std::string& dataPath, const RecordSpan& span) {
    // Zero-byte spans and spans over 64 MiB are refused before any file is touched.
    if (span.size == 0 || span.size > kMaxRecordBytes) {
        DL_TRACE("Fail to fread FrameData");
        return nullptr;
    }
    if (!file_ || path_ != dataPath) {
        file_.reset(openRegularFile(dataPath));
        // On a failed open the path is cleared, so the next call tries again.
        path_ = file_ ? dataPath : std::string();
        if (!file_) return nullptr;
    }
    buffer_.resize(span.size);
    // The offset goes to fseek as a long, and the read must return exactly span.size bytes. A
    // short read returns null, and the buffer has already been resized.
    if (std::fseek(file_.get(), long(span.offset), SEEK_SET) != 0 ||
        std::fread(buffer_.data(), 1, span.size, file_.get()) != span.size) {
        DL_TRACE("Fail to fread FrameData");
        return nullptr;
    }
    return buffer_.data();
}

}  // namespace dl

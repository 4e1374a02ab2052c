#include "export/JpegComment.h"

#include "platform/FileSearch.h"
#include "platform/ProfileFile.h"

namespace dl {

namespace {

constexpr size_t kLargestSegmentText = 65533;  // a segment's length field counts itself

bool isAppOrComment(uint8_t marker) {
    return (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;
}

// The offset just after SOI and the APPn/COM segments that follow it; 0 when the bytes are
// not a JPEG or a segment runs past the end.
size_t afterLeadingSegments(const std::string& jpeg) {
    auto byte = [&jpeg](size_t at) { return uint8_t(jpeg[at]); };
    if (jpeg.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return 0;
    size_t at = 2;
    while (at + 4 <= jpeg.size() && byte(at) == 0xFF && isAppOrComment(byte(at + 1))) {
        size_t length = size_t(byte(at + 2)) << 8 | byte(at + 3);
        if (length < 2 || at + 2 + length > jpeg.size()) return 0;
        at += 2 + length;
    }
    return at;
}

}  // namespace

std::string withJpegComment(const std::string& jpeg, const std::string& text) {
    size_t at = afterLeadingSegments(jpeg);
    if (at == 0 || text.empty() || text.size() > kLargestSegmentText) return jpeg;
    size_t length = text.size() + 2;
    std::string segment = {char(0xFF), char(0xFE), char(length >> 8), char(length & 0xFF)};
    segment += text;
    std::string out = jpeg;
    out.insert(at, segment);
    return out;
}

bool addJpegComment(const std::string& path, const std::string& text) {
    std::optional<std::string> jpeg = readFileBytes(path);
    return jpeg && writeFileAtomically(path, withJpegComment(*jpeg, text));
}

}  // namespace dl

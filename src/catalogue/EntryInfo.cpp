/*
 * Reads one event code from the first bytes of a recording. A 26-byte marker file yields it at a
 * fixed offset; otherwise the segment headers of a frame record are walked to its comment segment.
 * Single-bit codes are then mapped to translated names.
 */
#include "catalogue/EntryInfo.h"

#include "platform/FileProbe.h"
#include "platform/FileSearch.h"
#include "platform/TextCodec.h"

namespace dl {
namespace {

constexpr long long kMarkerFileBytes = 26;
constexpr size_t kMarkerCodeOffset = 7;
constexpr size_t kHeadBytes = 2048;
constexpr size_t kWalkEnd = 2044;
// The trigger byte sits 49 bytes after the comment marker FF FE of a frame record.
constexpr size_t kTriggerAfterComment = 49;

uint8_t markerEventCode(const std::string& path) {
    // Only a file of exactly 26 bytes that also reads back in full is used; anything else gives 0.
    if (fileSize(path) != kMarkerFileBytes) return 0;
    auto bytes = readFilePrefix(path, kMarkerFileBytes);
    if (!bytes || bytes->size() != kMarkerFileBytes) return 0;
    return uint8_t((*bytes)[kMarkerCodeOffset]);
}

// Walks the JPEG-style segments at the start of a frame record up to its comment segment.
uint8_t frameRecordEventCode(const std::string& path) {
    auto read = readFilePrefix(path, kHeadBytes);
    if (!read) return 0;
    std::string head = *read;
    // Zero padding to 2048 bytes makes bytes past a short read come back as 0. Because the walk
    // stops at 2044, i+3 always stays inside the buffer.
    head.resize(kHeadBytes, '\0');
    auto at = [&head](size_t i) { return uint8_t(head[i]); };
    size_t i = 0;
    while (i < kWalkEnd) {
        if (at(i) == 0xFF && (at(i + 1) == 0xE0 || at(i + 1) == 0xE1)) {
            // The big-endian length counts its own two bytes, so a segment FF E0 00 10 at 0 moves
            // the walk to 18.
            size_t length = size_t(at(i + 2)) << 8 | at(i + 3);
            i += 2 + length;
        } else if (at(i) == 0xFF && at(i + 1) == 0xFE) {
            size_t codeAt = i + kTriggerAfterComment;
            // A code byte that would fall beyond the 2048-byte head gives 0.
            return codeAt < kHeadBytes ? at(codeAt) : 0;
        } else {
            ++i;
        }
    }
    return 0;
}

}  // namespace

uint8_t GetEventCode(const std::string& path) {
    size_t marker = toLowerAscii(path).find(".edx");
    // ".edx" anywhere in the lower-cased path, but not at its very start, selects the marker
    // format.
    if (marker != std::string::npos && marker > 0) return markerEventCode(path);
    return frameRecordEventCode(path);
}

std::string GetEventTypeName(int code, const LanguageTable& texts) {
    switch (code) {
        case 0:
            return texts.text("GUI", "Normal", "Normal");
        case 1:
            return texts.text("GUI", "GSensor", "G-Sensor");
        case 2:
            return texts.text("GUI", "Switch", "Switch");
        case 4:
            return texts.text("GUI", "RDDetect", "RD Detect");
        case 8:
            return texts.text("GUI", "ACCSwitch", "ACC Switch");
        case 16:
            return texts.text("GUI", "BattOff", "Battery Off");
        case 32:
            return texts.text("GUI", "BackMotion", "Backward Motion");
        // Combined bits such as 3 (1|2) and unknown codes get an empty name.
        default:
            return "";
    }
}

}  // namespace dl

/*
 * Implements the wider ByteView reads on top of its bounded byte reads, the memchr-driven marker
 * search, and small path helpers. The helpers find a companion file by extension whatever its
 * case, map only regular files, and read the channel from a chN folder. Every value read goes
 * through u8, so bytes past the view's end come back as zero.
 */
#include "formats/RecordBytes.h"

#include <cctype>
#include <cstring>

#include "platform/FileSearch.h"
#include "platform/MappedFile.h"
#include "platform/TextCodec.h"

namespace dl {

double ByteView::f64(size_t at) const {
    // The two 32-bit halves are joined low word first, and memcpy then reinterprets the bits as a
    // double without a pointer cast.
    uint64_t bits = uint64_t(u32(at)) | uint64_t(u32(at + 4)) << 32;
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

SYSTEMTIME ByteView::time(size_t at) const {
    SYSTEMTIME value;
    value.wYear = u16(at);
    value.wMonth = u16(at + 2);
    value.wDayOfWeek = u16(at + 4);
    value.wDay = u16(at + 6);
    value.wHour = u16(at + 8);
    value.wMinute = u16(at + 10);
    value.wSecond = u16(at + 12);
    value.wMilliseconds = u16(at + 14);
    return value;
}

size_t findMarker(const uint8_t* data, size_t from, size_t to, const uint8_t (&marker)[4]) {
    if (!data || to < 4) return to;
    size_t last = to - 4;  // the last position where a whole marker fits
    size_t pos = from;
    while (pos <= last) {
        // memchr scans only the positions where a whole marker still fits, so the three bytes
        // compared below always lie inside data[0, to).
        const void* hit = std::memchr(data + pos, marker[0], last - pos + 1);
        if (!hit) return to;
        pos = size_t(static_cast<const uint8_t*>(hit) - data);
        if (data[pos + 1] == marker[1] && data[pos + 2] == marker[2] && data[pos + 3] == marker[3])
            return pos;
        // When the first byte matches but the rest does not, the search resumes one byte later.
        // For example, FF FF D8 FF FE still yields the marker at position 1.
        ++pos;
    }
    return to;
}

std::string companionPath(const std::string& path, const std::string& from, const std::string& to) {
    std::string lower = toLowerAscii(path);
    // rfind runs on lower-cased copies, so the last occurrence is found whatever its case. ASCII
    // lowering keeps every offset equal to the original path's.
    size_t at = lower.rfind(toLowerAscii(from));
    if (at == std::string::npos) return path;
    std::string replacement = to;
    // Each replacement letter is upper-cased where the path has an upper-case letter at the same
    // position, so ".vdd" to ".vdx" on "A.VDD" gives "A.VDX".
    for (size_t i = 0; i < replacement.size() && at + i < path.size(); ++i)
        if (std::isupper(static_cast<unsigned char>(path[at + i])))
            replacement[i] = char(std::toupper(static_cast<unsigned char>(replacement[i])));
    std::string result = path.substr(0, at) + replacement + path.substr(at + from.size());
    if (isRegularFile(result)) return result;
    std::optional<std::string> real =
        findEntry(parentFolderOf(result), fileNameOf(result), EntryKind::File);
    return real ? *real : result;
}

IndexAttributes trailerAttributes(ByteView trailer) {
    return {trailer.u8(5), trailer.u8(6), trailer.u8(7), trailer.u8(8), trailer.u8(9)};
}

bool mapRegularFile(const std::string& path, MappedFile& file) {
    return isRegularFile(path) && file.open(path);
}

bool isInNormalFolder(const std::string& path) {
    return containsIgnoreCase(path, "/normal/");
}

uint8_t channelFromPath(const std::string& path) {
    // The channel folder is two levels above the file; "ch3" or "CH3" gives channel 2.
    std::string channelFolder = fileNameOf(parentFolderOf(parentFolderOf(path)));
    if (channelFolder.size() == 3 && toLowerAscii(channelFolder.substr(0, 2)) == "ch" &&
        channelFolder[2] >= '1' && channelFolder[2] <= '9')
        return uint8_t(channelFolder[2] - '1');
    return 0;
}

}  // namespace dl

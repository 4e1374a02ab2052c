#pragma once
// Bounded little-endian reads from a byte range and record-marker searches. Every read
// stays inside the range; bytes past its end read as zero.

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/FrameInfo.h"
#include "platform/SystemTime.h"

namespace dl {

class MappedFile;

class ByteView {
  public:
    ByteView(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t size() const { return size_; }
    const uint8_t* data() const { return data_; }
    ByteView from(size_t offset) const {
        return offset >= size_ ? ByteView(nullptr, 0) : ByteView(data_ + offset, size_ - offset);
    }

    uint8_t u8(size_t at) const { return at < size_ ? data_[at] : 0; }
    uint16_t u16(size_t at) const { return uint16_t(u8(at) | u8(at + 1) << 8); }
    uint16_t u16BigEndian(size_t at) const { return uint16_t(u8(at) << 8 | u8(at + 1)); }
    int16_t s16(size_t at) const { return int16_t(u16(at)); }
    uint32_t u32(size_t at) const { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; }
    double f64(size_t at) const;
    SYSTEMTIME time(size_t at) const;

  private:
    const uint8_t* data_;
    size_t size_;
};

inline constexpr uint32_t kIndexTrailerMagic = 0xFF0000A0;
inline constexpr uint32_t kEntryMagicV1 = 0xEE0000A1;
inline constexpr uint32_t kEntryMagicV2 = 0xDD0000A2;
inline constexpr size_t kIndexTrailerBytes = 26;
inline constexpr uint32_t kMaxRecordBytes = 500000;

// Position of the first occurrence of the 4-byte marker in data[from, to), or to when
// there is none. Searches with memchr for the first byte, so long runs without it cost
// little.
size_t findMarker(const uint8_t* data, size_t from, size_t to, const uint8_t (&marker)[4]);

inline constexpr uint8_t kFrameMarker[4] = {0xFF, 0xD8, 0xFF, 0xFE};
inline constexpr uint8_t kBlockBoundary[4] = {0xFF, 0xD9, 0xFF, 0xD8};

// The path with its extension `from` (any case) replaced by `to` in the same case style
// (".VDD" -> ".VDX"); when no such file exists but one differing only in case does, that
// file's real path. A path without `from` is returned unchanged.
std::string companionPath(const std::string& path, const std::string& from, const std::string& to);

// The five attribute bytes at offsets 5-9 of an index trailer.
IndexAttributes trailerAttributes(ByteView trailer);

// Maps a regular file read-only; a FIFO or folder is refused before it is opened, so a
// load never waits on one.
bool mapRegularFile(const std::string& path, MappedFile& file);

// True when the path runs through a folder named "normal" (any case).
bool isInNormalFolder(const std::string& path);

// The 0-based channel of a data file root/chN/<folder>/<file> from its "chN" folder; 0
// when the path has no such folder.
uint8_t channelFromPath(const std::string& path);

}  // namespace dl

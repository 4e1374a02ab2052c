#pragma once
// The bytes of telemetry summaries as they are kept outside the process (the card caches and
// the trip library): little-endian fields, bounded reads that fail instead of reading past
// the end.

#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cardsearch/TelemetrySecond.h"

namespace dl {

inline constexpr size_t kMaxTextBytes = 4096;
inline constexpr size_t kSecondBytes = 40;  // one TelemetrySecond

class ByteSink {
  public:
    void u8(uint8_t value) { bytes_.push_back(char(value)); }
    void u16(uint16_t value) { little(value, 2); }
    void u32(uint32_t value) { little(value, 4); }
    void i64(int64_t value) { little(uint64_t(value), 8); }
    void f32(float value) { u32(std::bit_cast<uint32_t>(value)); }
    void text(const std::string& value) {
        u32(uint32_t(value.size()));
        bytes_ += value;
    }
    std::string take() { return std::move(bytes_); }

  private:
    void little(uint64_t value, int width) {
        for (int i = 0; i < width; ++i)
            bytes_.push_back(char((value >> (8 * i)) & 0xFF));
    }
    std::string bytes_;
};

// Bounded reads; any read past the end marks the source as failed and reads zero.
class ByteSource {
  public:
    explicit ByteSource(std::string_view bytes) : bytes_(bytes) {}
    bool failed() const { return failed_; }
    size_t remaining() const { return bytes_.size() - at_; }

    uint8_t u8() { return uint8_t(little(1)); }
    uint16_t u16() { return uint16_t(little(2)); }
    uint32_t u32() { return uint32_t(little(4)); }
    int64_t i64() { return int64_t(little(8)); }
    float f32() { return std::bit_cast<float>(u32()); }
    std::string text() {
        uint32_t size = u32();
        if (size > kMaxTextBytes || size > remaining()) return fail(), std::string();
        std::string value(bytes_.substr(at_, size));
        at_ += size;
        return value;
    }
    // A count of records of recordBytes each that must fit in what is left.
    uint32_t count(size_t recordBytes) {
        uint32_t value = u32();
        if (recordBytes != 0 && value > remaining() / recordBytes) return fail(), 0;
        return value;
    }
    bool expect(std::string_view text) {
        if (remaining() < text.size() || bytes_.substr(at_, text.size()) != text) return false;
        at_ += text.size();
        return true;
    }
    void fail() { failed_ = true; }
    void skip(size_t bytes) {
        if (bytes > remaining()) return fail();
        at_ += bytes;
    }

  private:
    uint64_t little(int width) {
        if (remaining() < size_t(width)) {
            failed_ = true;
            at_ = bytes_.size();
            return 0;
        }
        uint64_t value = 0;
        for (int i = 0; i < width; ++i)
            value |= uint64_t(uint8_t(bytes_[at_ + size_t(i)])) << (8 * i);
        at_ += size_t(width);
        return value;
    }
    std::string_view bytes_;
    size_t at_ = 0;
    bool failed_ = false;
};

void writeSecond(ByteSink& out, const TelemetrySecond& second);
TelemetrySecond readSecond(ByteSource& in);

// A list of seconds as bytes, and read back; nullopt when the bytes are damaged.
std::string encodeSeconds(std::span<const TelemetrySecond> seconds);
std::optional<std::vector<TelemetrySecond>> decodeSeconds(std::string_view bytes);

}  // namespace dl

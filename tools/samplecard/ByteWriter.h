/*
 * Appends fixed-width integers, doubles, times and raw bytes to a caller-owned byte string.
 * Multi-byte values are written low byte first unless the method name says big-endian. Wider
 * values are built from narrower ones: u32 is two u16 writes, f64 is two u32 writes of the IEEE
 * bit pattern, and a SYSTEMTIME is eight u16 writes, so every value lands in the same byte order.
 */
#pragma once
// Appends little-endian and big-endian values to a byte string, as the recorder lays
// out its packed records.

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/SystemTime.h"

namespace dl::samplecard {

class ByteWriter {
  public:
    // Only a reference is kept, so the string must outlive the writer; each call appends and
    // nothing is ever overwritten.
    explicit ByteWriter(std::string& out) : out_(out) {}

    void u8(uint8_t value) { out_.push_back(char(value)); }
    // Low byte first: 0x1234 appends 0x34 then 0x12.
    void u16(uint16_t value) {
        u8(uint8_t(value));
        u8(uint8_t(value >> 8));
    }
    // High byte first: 0x1234 appends 0x12 then 0x34.
    void u16BigEndian(uint16_t value) {
        u8(uint8_t(value >> 8));
        u8(uint8_t(value));
    }
    // The low 16 bits go first, so 0x11223344 appends 44 33 22 11.
    void u32(uint32_t value) {
        u16(uint16_t(value));
        u16(uint16_t(value >> 16));
    }
    void s16(int16_t value) { u16(uint16_t(value)); }
    // memcpy copies the double's bit pattern without converting the value; the 8 bytes go low word
    // first, as a little-endian 64-bit value.
    void f64(double value) {
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        u32(uint32_t(bits));
        u32(uint32_t(bits >> 32));
    }
    // Always 16 bytes: eight u16 fields in SYSTEMTIME order, wYear first and wMilliseconds last,
    // with wDayOfWeek third.
    void time(const SYSTEMTIME& value) {
        for (uint16_t field : {value.wYear, value.wMonth, value.wDayOfWeek, value.wDay, value.wHour,
                               value.wMinute, value.wSecond, value.wMilliseconds})
            u16(field);
    }
    void zeros(size_t count) { out_.append(count, '\0'); }
    void bytes(const std::string& value) { out_ += value; }

  private:
    std::string& out_;
};

}  // namespace dl::samplecard

/*
 * Serialises TelemetrySecond records through ByteSink and ByteSource. A list is a u32 count
 * followed by fixed-size records. readSecond must read the fields in exactly the order and widths
 * that writeSecond writes them, and the record's total must equal kSecondBytes, which
 * decodeSeconds uses to bound the count.
 */
#include "cardsearch/SecondsCoding.h"

namespace dl {

void writeSecond(ByteSink& out, const TelemetrySecond& s) {
    out.i64(s.second);
    // The signed milli-g values are stored as their 16-bit pattern; readSecond casts them back to
    // int16_t.
    out.u16(uint16_t(s.accelXMilliG));
    out.u16(s.accelXAtMs);
    out.u16(uint16_t(s.accelYMilliG));
    out.u16(s.accelYAtMs);
    out.u16(s.speedDeciKmh);
    out.u16(s.speedAtMs);
    out.u8(s.flags);
    out.u8(s.signalBits);
    for (uint16_t onAt : s.signalOnAtMs)
        out.u16(onAt);
    out.u16(s.noFixAtMs);
    out.f32(s.latitude);
    out.f32(s.longitude);
}

TelemetrySecond readSecond(ByteSource& in) {
    TelemetrySecond s;
    s.second = in.i64();
    s.accelXMilliG = int16_t(in.u16());
    s.accelXAtMs = in.u16();
    s.accelYMilliG = int16_t(in.u16());
    s.accelYAtMs = in.u16();
    s.speedDeciKmh = in.u16();
    s.speedAtMs = in.u16();
    s.flags = in.u8();
    s.signalBits = in.u8();
    for (uint16_t& onAt : s.signalOnAtMs)
        onAt = in.u16();
    s.noFixAtMs = in.u16();
    s.latitude = in.f32();
    s.longitude = in.f32();
    return s;
}

std::string encodeSeconds(std::span<const TelemetrySecond> seconds) {
    ByteSink out;
    out.u32(uint32_t(seconds.size()));
    for (const TelemetrySecond& second : seconds)
        writeSecond(out, second);
    return out.take();
}

std::optional<std::vector<TelemetrySecond>> decodeSeconds(std::string_view bytes) {
    ByteSource in(bytes);
    // count rejects any count whose records would not fit in the bytes left. It then marks the
    // source failed and gives an empty vector, so a damaged count allocates nothing.
    std::vector<TelemetrySecond> seconds(in.count(kSecondBytes));
    for (TelemetrySecond& second : seconds)
        second = readSecond(in);
    // A short read or any trailing bytes reject the whole list.
    if (in.failed() || in.remaining() != 0) return std::nullopt;
    return seconds;
}

}  // namespace dl

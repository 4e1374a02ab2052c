/*
 * Encodes the recorder's packed index and data records into byte strings through a ByteWriter
 * appending to a local string, with the fields in the exact order and widths the record layout
 * needs. The two index builders share one template that joins the encoded entries and appends the
 * trailer. A frame record and an audio block record wrap a payload in fixed marker bytes. None of
 * these functions checks field values, so tests can encode damaged records just by changing the
 * structs first.
 */
#include "samplecard/RecordLayout.h"

#include "samplecard/ByteWriter.h"

namespace dl::samplecard {

// 4 magic + 1 zero + 5 single bytes + 4 count + 12 zeros gives the 26 trailer bytes; a marker file
// is only this trailer.
std::string encodeIndexTrailer(const IndexTrailer& trailer) {
    std::string out;
    ByteWriter writer(out);
    writer.u32(trailer.magic);
    writer.u8(0);
    writer.u8(trailer.fileAttr);
    writer.u8(trailer.channelIndex);
    writer.u8(trailer.eventKind);
    writer.u8(trailer.formatVersion);
    writer.u8(trailer.codecKind);
    writer.u32(trailer.entryCount);
    writer.zeros(12);
    return out;
}

namespace {

// The entries one after the other, then the trailer.
template <typename Entry, typename EncodeEntry>
std::string encodeIndex(const std::vector<Entry>& entries, size_t entryBytes,
                        EncodeEntry encodeEntry, const IndexTrailer& trailer) {
    std::string out;
    // entryBytes must match what encodeEntry yields, or the reserve is only a hint; the stored
    // entry count comes from the trailer, not from entries.size().
    out.reserve(entries.size() * entryBytes + kTrailerBytes);
    for (const Entry& entry : entries)
        out += encodeEntry(entry);
    // The trailer goes last, so a reader finds it in the file's final 26 bytes.
    return out + encodeIndexTrailer(trailer);
}

}  // namespace

// 13 bytes of magic, attribute, offset and size, then the 16-byte SYSTEMTIME and 37 bytes of frame
// fields, give the 66-byte entry. The field order here differs from the frame header's.
std::string encodeVideoIndexEntry(const VideoIndexEntry& entry) {
    const VideoFrameFields& frame = entry.frame;
    std::string out;
    ByteWriter writer(out);
    writer.u32(entry.magic);
    writer.u8(entry.attribute);
    writer.u32(entry.offset);
    writer.u32(entry.size);
    writer.time(frame.time);
    writer.u8(frame.frameType);
    writer.u8(frame.recPhase);
    writer.s16(frame.accelX);
    writer.s16(frame.accelY);
    writer.s16(frame.accelZ);
    writer.u8(frame.gpsValid);
    writer.f64(frame.latitude);
    writer.f64(frame.longitude);
    writer.u16(frame.aux16A);
    writer.u16(frame.aux16B);
    writer.u16(frame.aux16C);
    writer.u8(frame.carSignals);
    writer.u8(frame.aux8B);
    writer.u8(frame.triggerKind);
    // A pad byte keeps speed in the last two bytes of the entry.
    writer.u8(0);
    writer.u16(frame.speed);
    return out;
}

std::string encodeVideoIndex(const std::vector<VideoIndexEntry>& entries,
                             const IndexTrailer& trailer) {
    return encodeIndex(entries, kVideoEntryBytes, encodeVideoIndexEntry, trailer);
}

std::string encodeFrameHeader(const VideoFrameFields& frame) {
    std::string out;
    ByteWriter writer(out);
    // The year is stored as one byte counted from 2000, so only years 2000 to 2255 round-trip.
    writer.u8(uint8_t(frame.time.wYear - 2000));
    writer.u8(uint8_t(frame.time.wMonth));
    writer.u8(uint8_t(frame.time.wDay));
    writer.u8(uint8_t(frame.time.wHour));
    writer.u8(uint8_t(frame.time.wMinute));
    writer.u8(uint8_t(frame.time.wSecond));
    writer.u16(frame.time.wMilliseconds);
    writer.u16(0);
    writer.u16(frame.speed);
    writer.u8(frame.recPhase);
    writer.u8(frame.gpsValid);
    writer.u8(frame.resolutionCode);
    writer.zeros(7);
    writer.f64(frame.latitude);
    writer.f64(frame.longitude);
    writer.u16(frame.aux16B);
    // Only the low byte of aux16A fits here; a value such as 0x1234 is stored as 0x34.
    writer.u8(uint8_t(frame.aux16A));
    writer.u16(frame.aux16C);
    writer.u8(frame.carSignals);
    writer.u8(frame.aux8B);
    writer.u8(frame.triggerKind);
    writer.s16(frame.accelX);
    writer.s16(frame.accelY);
    writer.s16(frame.accelZ);
    writer.u8(frame.frameType);
    writer.zeros(7);
    return out;
}

std::string encodeFrameRecord(const VideoFrameFields& frame, const std::string& picture) {
    std::string out;
    out.reserve(6 + kFrameHeaderBytes + picture.size());
    ByteWriter writer(out);
    writer.bytes("\xFF\xD8\xFF\xFE");
    // A JPEG segment length counts its own two bytes: 2 + 60 = 62, written big-endian unlike every
    // other integer.
    writer.u16BigEndian(uint16_t(2 + kFrameHeaderBytes));
    writer.bytes(encodeFrameHeader(frame));
    // The picture must not begin with its own FF D8 here; the video writer strips it before
    // calling.
    writer.bytes(picture);
    return out;
}

std::string encodeAudioIndexEntry(const AudioIndexEntry& entry) {
    std::string out;
    ByteWriter writer(out);
    writer.u32(entry.magic);
    writer.u8(entry.attribute);
    writer.u32(entry.offset);
    writer.u32(entry.size);
    writer.time(entry.time);
    writer.zeros(6);
    return out;
}

std::string encodeAudioIndex(const std::vector<AudioIndexEntry>& entries,
                             const IndexTrailer& trailer) {
    return encodeIndex(entries, kAudioEntryBytes, encodeAudioIndexEntry, trailer);
}

std::string encodeAudioBlockRecord(const SYSTEMTIME& time, const std::string& samples) {
    std::string out;
    // 2 marker bytes, a 16-byte time, the samples and 2 end-marker bytes: 820 bytes for an
    // 800-byte block.
    out.reserve(2 + 16 + samples.size() + 2);
    ByteWriter writer(out);
    writer.bytes("\xFF\xD8");
    writer.time(time);
    writer.bytes(samples);
    writer.bytes("\xFF\xD9");
    return out;
}

}  // namespace dl::samplecard

/*
 * Writes a ZIP archive with every member stored, not compressed, through a ReplacingFile that is
 * abandoned on any failure or cancel and committed only after the end record is written. Each
 * member's local header goes out first with a zero CRC. The file is then copied in 1 MiB chunks
 * while its CRC-32 accumulates, and the CRC is patched into the header. The central directory is
 * built in memory from the collected members, all sharing one DOS timestamp, and is appended after
 * the data together with the end record. Sizes and offsets are 32-bit and counts 16-bit, so larger
 * archives are refused.
 */
#include "evidence/ZipArchive.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <fstream>

#include "export/ReplacingFile.h"
#include "platform/FileSearch.h"

namespace dl {

namespace {

// Sizes and offsets in a ZIP without ZIP64 are 32-bit, so every size and offset must stay below
// this.
constexpr uint64_t kZipLimit = 0xFFFFFFFFull;
constexpr size_t kChunkBytes = 1 << 20;

const std::array<uint32_t, 256>& crcTable() {
    // Built once on first use: the reflected CRC-32 table for polynomial 0xEDB88320, the CRC that
    // ZIP uses.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

uint32_t updateCrc(uint32_t crc, const char* data, size_t size) {
    // Inverting on entry and exit lets calls chain: start from 0 and feed the chunks in order to
    // get the whole file's CRC.
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
        crc = crcTable()[(crc ^ uint8_t(data[i])) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Fields are little-endian, as ZIP requires.
void put16(std::string& out, uint32_t value) {
    out.push_back(char(value & 0xFF));
    out.push_back(char((value >> 8) & 0xFF));
}
void put32(std::string& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

struct DosTime {
    uint16_t time = 0, date = (1 << 5) | 1;  // 1980-01-01 00:00
};

DosTime dosNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // Uses local time; a failed conversion, or a year before 1980 that DOS dates cannot hold,
    // falls back to 1980-01-01.
    if (!localtime_r(&now, &local) || local.tm_year < 80) return {};
    // Seconds are halved because DOS time counts in two-second steps: 14:30:45 packs as (14 << 11)
    // | (30 << 5) | 22.
    return {uint16_t((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2)),
            uint16_t(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday)};
}

struct Member {
    std::string name;
    uint32_t crc = 0;
    // Serves as both compressed and uncompressed size, which are equal for stored members.
    uint32_t size = 0;
    // Position of the member's local header, which its central entry points to.
    uint32_t offset = 0;
};

// The fields a local header and a central entry share, from "version needed" to the name's
// length.
std::string sharedFields(const Member& member, const DosTime& when) {
    // Takes 26 bytes; in a local header the CRC therefore starts 14 bytes in, after the 4-byte
    // signature and five 2-byte fields.
    std::string out;
    put16(out, 20);      // version needed: 2.0
    put16(out, 0x0800);  // names in UTF-8
    put16(out, 0);       // stored
    put16(out, when.time);
    put16(out, when.date);
    put32(out, member.crc);
    put32(out, member.size);
    put32(out, member.size);
    put16(out, uint32_t(member.name.size()));
    put16(out, 0);  // no extra field
    return out;
}

std::string localHeader(const Member& member, const DosTime& when) {
    std::string out;
    put32(out, 0x04034b50);
    return out + sharedFields(member, when) + member.name;
}

std::string centralEntry(const Member& member, const DosTime& when) {
    std::string out;
    put32(out, 0x02014b50);
    put16(out, 0x031E);  // made by: Unix, 3.0
    out += sharedFields(member, when);
    put16(out, 0);  // comment
    put16(out, 0);  // disk
    put16(out, 0);  // internal attributes
    // External attributes hold the Unix mode in the high 16 bits, here a regular file readable by
    // all and writable by its owner.
    put32(out, uint32_t(0100644) << 16);
    put32(out, member.offset);
    return out + member.name;
}

std::string endRecord(size_t count, uint32_t directorySize, uint32_t directoryOffset) {
    std::string out;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    // The count on this disk and the total are the same number, which must fit 16 bits;
    // writeStoredZip checks that first.
    put16(out, uint32_t(count));
    put16(out, uint32_t(count));
    put32(out, directorySize);
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}

// Appends one file's header and bytes; its CRC is patched into the header afterwards.
int appendMember(ReplacingFile& zip, const std::string& path, Member& member, const DosTime& when,
                 FileError& error, const std::atomic<int>* cancel) {
    long long size = fileSize(path);
    // The file must stay below 4 GiB both alone and added to what the archive already holds.
    if (size < 0 || uint64_t(size) >= kZipLimit || zip.sizeBytes() + uint64_t(size) >= kZipLimit) {
        error = {path, size < 0 ? "cannot be read" : "too large for a ZIP file without ZIP64"};
        return kExportFailed;
    }
    // The offset is taken before the header is written and is below 4 GiB by the check above.
    member.offset = uint32_t(zip.sizeBytes());
    member.size = uint32_t(size);
    // The header goes out with a zero CRC, which is filled in after the copy.
    zip.write(localHeader(member, when));
    std::ifstream in(path, std::ios::binary);
    std::string chunk(kChunkBytes, '\0');
    uint64_t copied = 0;
    while (in && copied < uint64_t(size)) {
        // A cancel stops between chunks; the caller then abandons the partial archive.
        if (cancel && cancel->load() != 0) return kExportCancelled;
        in.read(chunk.data(), std::streamsize(chunk.size()));
        size_t got = size_t(in.gcount());
        member.crc = updateCrc(member.crc, chunk.data(), got);
        zip.write(chunk.data(), got);
        copied += got;
    }
    // A file that shrank ends the loop early, and one that grew can overshoot size in the last
    // read; both fail here.
    if (copied != uint64_t(size)) {
        error = {path, "changed size while it was read"};
        return kExportFailed;
    }
    std::string crc;
    put32(crc, member.crc);
    // The CRC field sits 14 bytes past the start of the header.
    zip.patch(member.offset + 14, crc);
    return kExportDone;
}

}  // namespace

int writeStoredZip(const std::string& zipPath, const std::string& folder,
                   const std::vector<std::string>& files, const std::string& prefix,
                   FileError& error, const std::atomic<int>* cancel) {
    // The end record holds the member count in 16 bits.
    if (files.size() > 0xFFFF) {
        error = {zipPath, "too many files for a ZIP file without ZIP64"};
        return kExportFailed;
    }
    ReplacingFile zip(zipPath);
    if (!zip.open()) {
        error = zip.error();
        return kExportFailed;
    }
    // One timestamp, taken once, goes on every member.
    const DosTime when = dosNow();
    std::vector<Member> members;
    for (const std::string& relative : files) {
        Member member;
        member.name = prefix + relative;
        // A member's name is prefix plus the relative path, and the file read is that path under
        // folder.
        int code = appendMember(zip, joinPath(folder, relative), member, when, error, cancel);
        if (code != kExportDone) {
            // Any failure or cancel drops the partial file, so no truncated archive is left.
            zip.abandon();
            return code;
        }
        members.push_back(member);
    }
    std::string directory;
    for (const Member& member : members)
        directory += centralEntry(member, when);
    const uint64_t directoryOffset = zip.sizeBytes();
    // The directory must also end below the 32-bit limit, because its offset is written in 32
    // bits.
    if (directoryOffset + directory.size() >= kZipLimit) {
        zip.abandon();
        error = {zipPath, "too large for a ZIP file without ZIP64"};
        return kExportFailed;
    }
    zip.write(directory);
    zip.write(endRecord(members.size(), uint32_t(directory.size()), uint32_t(directoryOffset)));
    if (!zip.commit()) {
        // A failed commit that reports no error of its own gets a generic one naming the archive.
        error = zip.error().empty() ? FileError{zipPath, "could not be written"} : zip.error();
        return kExportFailed;
    }
    return kExportDone;
}

}  // namespace dl

#pragma once
// Archiving of record lists: a 32-bit little-endian count, then each record as a block of
// its exact size.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace dl {

template <class Record>
std::string serializeRecords(const std::vector<Record>& records) {
    static_assert(std::is_trivially_copyable_v<Record>);
    uint32_t count = uint32_t(records.size());
    std::string out(4 + records.size() * sizeof(Record), '\0');
    for (int i = 0; i < 4; ++i)
        out[size_t(i)] = char(count >> (8 * i));
    if (!records.empty())
        std::memcpy(out.data() + 4, records.data(), records.size() * sizeof(Record));
    return out;
}

// Reads one list from the front of archive and advances it; false (nothing consumed, out
// unchanged) when the archive ends before the list does.
template <class Record>
bool deserializeRecords(std::string_view& archive, std::vector<Record>& out) {
    static_assert(std::is_trivially_copyable_v<Record>);
    if (archive.size() < 4) return false;
    uint32_t count = 0;
    for (int i = 0; i < 4; ++i)
        count |= uint32_t(uint8_t(archive[size_t(i)])) << (8 * i);
    if ((archive.size() - 4) / sizeof(Record) < count) return false;
    std::vector<Record> records(count);
    if (count) std::memcpy(records.data(), archive.data() + 4, count * sizeof(Record));
    archive.remove_prefix(4 + size_t(count) * sizeof(Record));
    out = std::move(records);
    return true;
}

}  // namespace dl

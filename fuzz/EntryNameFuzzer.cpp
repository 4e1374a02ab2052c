// File-name parsing of recordings, memos, logs and markers ("NNNN,YYYY.MM.DD.hh.mm.ss" and
// an extension) on arbitrary names, inside folders and without, and the grouping of normal
// files that follows from two names.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/EntryName.h"

namespace {

void readName(const std::string& path) {
    dl::fileTitleOf(path);
    dl::entryNumberText(dl::GetEntryNumber(path));
    dl::GetEntryTimeText(path);
    dl::entryTimeFields(path);
    dl::isHourBoundaryName(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Two names: the input split at its first NUL byte (the second name continues the first).
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string first = input.substr(0, split);
    const std::string second = split == std::string::npos ? first : input.substr(split + 1);
    for (const std::string& path : {first, "/card/ch1/normal/" + first, first + ".vdd"})
        readName(path);
    readName(second);
    const int64_t start = dl::GetFileStartTime(first);
    dl::continuesRecording(start, dl::GetFileStartTime(second), second);
    return 0;
}

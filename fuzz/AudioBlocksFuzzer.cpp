// The audio block readers on arbitrary bytes: a recording's ".adx"/".add" pair read chunk by
// chunk as playback reads it, and a memo's ".aud" sound (the same bytes as the data file)
// read whole and decoded to samples.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzFiles.h"
#include "codec/G711Decoder.h"
#include "formats/CAudioTrack.h"
#include "platform/FileSearch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const dl::fuzz::PairFiles files = dl::fuzz::writePairFiles(data, size, ".adx", ".add");
    dl::CAudioTrack track;
    if (track.AddFile(files.dataPath)) {
        const int blocks = track.file(0).frameCount();
        for (int block = 0; block < blocks; block += dl::CAudioTrack::kBlocksPerChunk)
            track.ReadChunk(0, block);
        track.ReadChunk(0, blocks - 1);
    }

    const std::optional<std::string> sound = dl::readFileBytes(files.dataPath);
    const std::vector<uint8_t> alaw = dl::alawPayloadOfBlocks(sound.value_or(""));
    dl::G711Decoder decoder;
    for (size_t at = 0; at < alaw.size(); at += dl::G711Decoder::kBlockSamples)
        decoder.Decode(alaw.data() + at,
                       std::min<size_t>(alaw.size() - at, dl::G711Decoder::kBlockSamples));
    return 0;
}

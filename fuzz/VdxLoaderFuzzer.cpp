// Fuzzes the video pair loader through all three ways of loading.
#include <cstddef>
#include <cstdint>

#include "FuzzFiles.h"
#include "formats/CInfoVdxFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    dl::fuzz::PairFiles files = dl::fuzz::writePairFiles(data, size, ".vdx", ".vdd");
    dl::CInfoVdxFile pair;
    // The frame filter (1000) and the map type (2) are switched on by bits 2 and 3 of the first
    // byte, so one corpus reaches the different loading paths.
    int frameFilter = size > 0 && (data[0] & 4) ? 1000 : 0;
    int mapType = size > 0 && (data[0] & 8) ? 2 : 0;
    if (pair.Load(files.dataPath, frameFilter, mapType)) {
        pair.BuildEventList();
        pair.SeekLastKeyFrame();
        pair.GetFrameRate();
        // Frames and then events are serialized into one string and read back in the same order
        // through one view, which each deserializer is given in turn.
        std::string archive = pair.SerializeFrames() + pair.SerializeEvents();
        std::string_view in(archive);
        dl::CInfoVdxFile copy;
        copy.DeserializeFrames(in);
        copy.DeserializeEvents(in);
    }
    return 0;
}

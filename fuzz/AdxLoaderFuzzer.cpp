// Fuzzes the audio pair loader through all three ways of loading.
#include <cstddef>
#include <cstdint>

#include "FuzzFiles.h"
#include "formats/CInfoAdxFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    dl::fuzz::PairFiles files = dl::fuzz::writePairFiles(data, size, ".adx", ".add");
    dl::CInfoAdxFile pair;
    if (pair.Load(files.dataPath)) {
        std::string archive = pair.SerializeFrames();
        std::string_view in(archive);
        dl::CInfoAdxFile copy;
        copy.DeserializeFrames(in);
    }
    return 0;
}

#pragma once
// Turns one fuzzer input into the files of an index/data pair inside a private card folder.

#include <cstddef>
#include <cstdint>
#include <string>

namespace dl::fuzz {

struct PairFiles {
    std::string indexPath;
    std::string dataPath;
};

// Input layout: byte 0 chooses the folder and which files exist (bit 0: no index, bit 1:
// the normal folder); bytes 1-2 give the index length; then the index bytes, then the data
// bytes. Missing bytes make shorter files.
PairFiles writePairFiles(const uint8_t* data, size_t size, const char* indexExtension,
                         const char* dataExtension);

}  // namespace dl::fuzz

// The log loader and the sentence readers on arbitrary bytes: no crash, no read outside the
// input, no undefined behaviour. The first byte chooses the map type's position area.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/CInfoLogFile.h"
#include "formats/NmeaFields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    int mapType = data[0] % 5;
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    dl::CInfoLogFile log;
    dl::NullWorkerHost host;
    log.LoadBytes(bytes, host, mapType);
    // The catalogue reads single "$TQDRL" lines with these.
    dl::IsValidDrlSentence(bytes);
    dl::DrlDateTime(bytes);
    dl::DrlMillis(bytes);
    return 0;
}

// The search cache's reader on arbitrary bytes: no crash, no read outside the input, and
// whatever it accepts encodes back to the same bytes. The cache lives beside the viewer's
// settings, but a damaged or foreign file must only ever be ignored.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cardsearch/TelemetryCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    dl::CacheContext context = dl::CacheContext::current(4);
    for (bool withSeconds : {false, true}) {
        std::optional<dl::CacheContents> contents =
            dl::TelemetryCache::decode(bytes, context, withSeconds);
        if (contents && withSeconds &&
            dl::TelemetryCache::encode(context, contents->sources, contents->merged) != bytes)
            std::abort();
    }
    return 0;
}

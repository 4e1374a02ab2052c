#pragma once
// G.711 A-law to 16-bit linear PCM by table look-up, and the A-law bytes of the recorder's
// audio block records.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace dl {

class G711Decoder {
  public:
    static constexpr size_t kBlockSamples = 8000;  // one second at 8000 samples per second
    static constexpr size_t kBufferSamples = 16000;

    G711Decoder();

    // Decodes up to 16000 A-law bytes (normally 8000: one second) into the decoder's buffer
    // and returns it; the samples stay valid until the next call.
    const int16_t* Decode(const uint8_t* alaw, size_t count = kBlockSamples);

    static int16_t sampleOf(uint8_t alaw) { return kTable.values[alaw]; }

  private:
    struct Table {
        Table();
        int16_t values[256];
    };
    static const Table kTable;
    std::vector<int16_t> buffer_;
};

// The A-law bytes of an audio data file or memo sound: the payload of each block record
// (FF D8, a 16-byte time stamp, the audio bytes, FF D9), in file order. A record is 800
// audio bytes when its FF D9 lies there; otherwise it runs to the next FF D9 FF D8 or to
// the end of the file. Bytes before the first record are skipped.
std::vector<uint8_t> alawPayloadOfBlocks(std::string_view file);

}  // namespace dl

#pragma once
// The read buffers of the channel readers: one per channel number, shared by that channel
// of every drive, so that playback reads frames without allocating. A buffer only grows.
// A pointer into a buffer stays valid until the next read on a channel of the same number.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dl {

class ChannelReadBuffers {
  public:
    static constexpr int kChannels = 3;
    static constexpr size_t kInitialBytes = 500000;

    ChannelReadBuffers();

    // The buffer of a channel number (0..2), grown to at least bytes; null for another number.
    uint8_t* reserve(int channel, size_t bytes);
    size_t capacity(int channel) const;

  private:
    std::array<std::vector<uint8_t>, kChannels> buffers_;
};

}  // namespace dl

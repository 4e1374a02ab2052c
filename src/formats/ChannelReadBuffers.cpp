#include "formats/ChannelReadBuffers.h"

namespace dl {

ChannelReadBuffers::ChannelReadBuffers() {
    for (std::vector<uint8_t>& buffer : buffers_)
        buffer.resize(kInitialBytes);
}

uint8_t* ChannelReadBuffers::reserve(int channel, size_t bytes) {
    if (channel < 0 || channel >= kChannels) return nullptr;
    std::vector<uint8_t>& buffer = buffers_[size_t(channel)];
    if (bytes > buffer.size()) {
        // Free first, then allocate exactly the new size: the old contents are not needed.
        std::vector<uint8_t>().swap(buffer);
        buffer.resize(bytes);
    }
    return buffer.data();
}

size_t ChannelReadBuffers::capacity(int channel) const {
    if (channel < 0 || channel >= kChannels) return 0;
    return buffers_[size_t(channel)].size();
}

}  // namespace dl

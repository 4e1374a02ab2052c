#pragma once
// Reads frame records from data files through a file of its own (one open file kept), so
// that a decode worker never shares a channel's open file or read buffer.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace dl {

// Where a frame record lies in its data file.
struct RecordSpan {
    uint32_t offset = 0;
    uint32_t size = 0;
};

class FrameRecordReader {
  public:
    // No frame record comes near this; a larger request is a damaged index.
    static constexpr uint32_t kMaxRecordBytes = 64u << 20;

    // The record's bytes (valid until the next call); null when it cannot be read.
    const uint8_t* read(const std::string& dataPath, const RecordSpan& span);

  private:
    std::string path_;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_{nullptr, std::fclose};
    std::vector<uint8_t> buffer_;
};

}  // namespace dl

#pragma once
// A whole file mapped read-only into memory.

#include <cstddef>
#include <cstdint>
#include <string>

namespace dl {

class MappedFile {
  public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps the file; false when it cannot be opened or mapped. An empty file maps to an
    // empty view (data() is null, size() 0) and counts as success.
    bool open(const std::string& path);
    void close();

    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    bool isOpen() const { return open_; }

  private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    bool open_ = false;
};

}  // namespace dl

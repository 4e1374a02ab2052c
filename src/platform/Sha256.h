#pragma once
// SHA-256 digests (through OpenSSL's libcrypto), for backup manifests and the source hashes
// exports carry.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace dl {

class Sha256 {
  public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(const void* data, size_t size);
    // The digest of everything added, as 64 lower-case hex digits; the object starts over.
    std::string hex();

  private:
    struct Context;
    std::unique_ptr<Context> context_;
};

// The digest of a whole regular file; nullopt when it cannot be read.
std::optional<std::string> sha256OfFile(const std::string& path);

}  // namespace dl

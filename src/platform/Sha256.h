#pragma once
// SHA-256 digests (through OpenSSL's libcrypto), for backup manifests and the source hashes
// exports carry.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// A line of a `sha256sum` listing: a file's digest and its path below the listing's folder.
struct ManifestEntry {
    std::string sha256;    // 64 lower-case hex digits
    std::string relative;  // "ch1/event/0004,….vdd"
    friend bool operator==(const ManifestEntry&, const ManifestEntry&) = default;
};

// Files checked against their listed digests: how many match, and which changed or could not
// be read.
struct DigestTally {
    int verified = 0;
    std::vector<std::string> changed, missing;  // relative paths

    // Counts entry against the digest its file has now (nullopt: missing or unreadable).
    void count(const ManifestEntry& entry, const std::optional<std::string>& actual);
};

// The manifest's lines ("<hash>  <path>"; a name with a backslash or a line break in
// sha256sum's escaped form, the line starting with a backslash).
std::string manifestText(const std::vector<ManifestEntry>& entries);
// The entries of a manifest's text; lines that are not entries are skipped.
std::vector<ManifestEntry> parseManifest(const std::string& text);

// The manifest a backup keeps at its folder's root.
inline constexpr const char* kBackupManifestName = "SHA256SUMS";
// The folder holds a backup manifest: it is kept as evidence and never changed on opening.
bool hasBackupManifest(const std::string& folder);

}  // namespace dl

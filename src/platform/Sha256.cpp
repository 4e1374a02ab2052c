/*
 * Computes SHA-256 digests through OpenSSL's EVP interface, hashes whole files by reading them in
 * 1 MiB chunks, and writes and reads manifests in sha256sum's two-space line format. Sha256 keeps
 * one EVP context behind a pointer, and each hex() call finalises it and then restarts it, so one
 * object can hash several inputs in turn. manifestText and parseManifest mirror each other: a name
 * holding a backslash or line break is escaped, and its line starts with a backslash. DigestTally
 * sorts each checked entry into verified, changed or missing.
 */
#include "platform/Sha256.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <sstream>
#include <vector>

#include "platform/FileSearch.h"

namespace dl {

namespace {

// Accepts exactly 64 lower-case hex digits, so parseManifest skips a line whose digest is in upper
// case.
bool isHexDigest(const std::string& text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Escapes a backslash as two backslashes and a line break as backslash-n, so any name fits on one
// manifest line; "a\b" becomes "a\\b".
std::string escapedName(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// Reverses escapedName: a backslash takes the next character literally, except 'n', which gives a
// line break; a lone trailing backslash is kept.
std::string unescapedName(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 1 < name.size()) {
            out += name[i + 1] == 'n' ? '\n' : name[i + 1];
            ++i;
        } else {
            out += name[i];
        }
    }
    return out;
}

}  // namespace

// start() sets the context up for SHA-256; it runs at construction and again after every digest.
struct Sha256::Context {
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(md); }
    void start() { EVP_DigestInit_ex(md, EVP_sha256(), nullptr); }
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
    context_->start();
}

Sha256::~Sha256() = default;

void Sha256::update(const void* data, size_t size) {
    EVP_DigestUpdate(context_->md, data, size);
}

// For SHA-256, EVP_DigestFinal_ex writes 32 bytes, and each is split into its high and low nibble,
// giving 64 digits; the restart at the end lets the object be reused.
std::string Sha256::hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context_->md, digest, &length);
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += kDigits[digest[i] >> 4];
        text += kDigits[digest[i] & 15];
    }
    context_->start();
    return text;
}

std::optional<std::string> sha256OfFile(const std::string& path) {
    // Folders and other non-regular files are refused before open is tried.
    if (!isRegularFile(path)) return std::nullopt;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    Sha256 hash;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        // A read interrupted by a signal is retried rather than treated as a failure.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        // A read of zero bytes marks the end of the file.
        if (n == 0) break;
        hash.update(buffer.data(), size_t(n));
    }
    ::close(fd);
    return hash.hex();
}

std::string manifestText(const std::vector<ManifestEntry>& entries) {
    std::string text;
    for (const ManifestEntry& entry : entries) {
        // Only a name with a backslash or line break gets the escaped form and the leading
        // backslash; every other name is written verbatim.
        bool escaped = entry.relative.find_first_of("\\\n") != std::string::npos;
        text += (escaped ? "\\" : "") + entry.sha256 + "  " +
                (escaped ? escapedName(entry.relative) : entry.relative) + "\n";
    }
    return text;
}

std::vector<ManifestEntry> parseManifest(const std::string& text) {
    std::vector<ManifestEntry> entries;
    std::stringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // The leading backslash only flags an escaped name, so it is removed before the fixed
        // offsets are checked.
        bool escaped = !line.empty() && line[0] == '\\';
        if (escaped) line.erase(0, 1);
        // An entry needs 64 digits, a space, then a space (text mode) or '*' (binary mode), and at
        // least one name character from offset 66, so 67 is the shortest valid line.
        if (line.size() < 67 || line[64] != ' ' || (line[65] != ' ' && line[65] != '*')) continue;
        std::string hash = line.substr(0, 64);
        if (!isHexDigest(hash)) continue;
        std::string name = line.substr(66);
        entries.push_back({hash, escaped ? unescapedName(name) : name});
    }
    return entries;
}

bool hasBackupManifest(const std::string& folder) {
    return isRegularFile(joinPath(folder, kBackupManifestName));
}

// No digest means missing or unreadable, a different digest means changed, and only an exact match
// adds to verified.
void DigestTally::count(const ManifestEntry& entry, const std::optional<std::string>& actual) {
    if (!actual)
        missing.push_back(entry.relative);
    else if (*actual != entry.sha256)
        changed.push_back(entry.relative);
    else
        ++verified;
}

}  // namespace dl

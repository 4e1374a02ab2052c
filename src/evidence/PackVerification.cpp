/*
 * Checks a pack folder the way any holder could. Each file named in SHA256SUMS is hashed and
 * tallied against its listed digest, and every file that the list does not name is collected. The
 * exact bytes of SHA256SUMS are then verified against SHA256SUMS.sig with the pack's own
 * signer.pub. Whether that key is the expected one is left to comparing its fingerprint.
 */
#include "evidence/PackVerification.h"

#include <set>

#include "platform/FileSearch.h"
#include "platform/FolderWalk.h"

namespace dl {

namespace {

// A listed path stays inside the pack: relative, without ".." or empty components.
bool staysInside(const std::string& relative) {
    // "/etc", "a//b", "./a" and "../a" are rejected. The loop runs while start <= size, so "a/"
    // yields a last empty part and is rejected too.
    if (relative.empty() || relative.front() == '/') return false;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        const std::string part = relative.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

void checkSignatureFiles(const std::string& folder, const std::string& sums, PackCheck& check) {
    std::optional<std::string> signature = readFileBytes(joinPath(folder, kPackSignature));
    std::optional<std::string> publicKey = readFileBytes(joinPath(folder, kPackPublicKey));
    if (!signature || !publicKey) return;
    check.signatureFound = true;
    check.signature = checkSignature(*publicKey, sums, *signature);
}

}  // namespace

PackCheck verifyPack(const std::string& folder) {
    PackCheck check;
    std::optional<std::string> sums = readFileBytes(joinPath(folder, kPackSums));
    if (!sums) return check;
    check.sumsFound = true;
    // The list and its signature cannot list themselves, so they are marked as known up front and
    // never reported as extra.
    std::set<std::string> listed{kPackSums, kPackSignature};
    for (const ManifestEntry& entry : parseManifest(*sums)) {
        listed.insert(entry.relative);
        // A path that would leave the folder is never opened; it is tallied with no digest.
        check.count(entry, staysInside(entry.relative)
                               ? sha256OfFile(joinPath(folder, entry.relative))
                               : std::nullopt);
    }
    // The walk's relative paths are compared as exact strings with the listed ones.
    for (const std::string& relative : walkRegularFiles(folder).files)
        if (!listed.count(relative)) check.extra.push_back(relative);
    // The signature is checked over the same bytes that were parsed above.
    checkSignatureFiles(folder, *sums, check);
    return check;
}

}  // namespace dl

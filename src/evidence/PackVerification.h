#pragma once
// Checking an evidence pack as anyone holding it can: every file listed in SHA256SUMS
// against its digest, files in the folder that the list does not name, and the signature
// of the list with the pack's own public key.

#include <string>
#include <vector>

#include "evidence/PackSigner.h"
#include "platform/Sha256.h"

namespace dl {

inline constexpr const char* kPackSums = "SHA256SUMS";
inline constexpr const char* kPackSignature = "SHA256SUMS.sig";
inline constexpr const char* kPackPublicKey = "signer.pub";

struct PackCheck : DigestTally {
    bool sumsFound = false;       // SHA256SUMS could be read
    bool signatureFound = false;  // SHA256SUMS.sig and signer.pub could be read
    SignatureCheck signature;
    std::vector<std::string> extra;  // files the list does not name (relative paths)

    bool intact() const {
        return sumsFound && signatureFound && signature.valid && changed.empty() &&
               missing.empty() && extra.empty();
    }
};

// Checks the pack folder. Listed paths that would lead out of the folder count as missing.
PackCheck verifyPack(const std::string& folder);

}  // namespace dl

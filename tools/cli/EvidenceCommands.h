#pragma once
// "verify" of an evidence pack: the folder is one when it holds a signature or a signer's key.

#include <string>

namespace dl::cli {

bool isEvidencePack(const std::string& folder);
// Checks every file and the signature, prints what differs; 0 when the pack is intact, else 1.
int runVerifyPack(const std::string& folder, bool json);

}  // namespace dl::cli

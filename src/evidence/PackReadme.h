#pragma once
// The README.txt of an evidence pack: what is where, and how to check the pack with
// sha256sum and openssl without Drivlook.

#include <string>

#include "evidence/EvidenceSubject.h"

namespace dl {

std::string packReadme(const EvidenceSubject& subject, const std::string& fingerprint,
                       bool redacted);

}  // namespace dl

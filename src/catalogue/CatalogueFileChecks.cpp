#include "catalogue/CatalogueFileChecks.h"

#include "platform/FileProbe.h"

namespace dl {
namespace {

FileCheckResult checkFile(const std::string& path, long long minBytes, bool unopenablePasses) {
    FileProbe probe = probeFile(path, true);
    if (!probe.opened) return {unopenablePasses ? FileCheck::Passed : FileCheck::Failed, false};
    if (probe.sizeBytes < minBytes) return {FileCheck::Deleted, deleteFile(path)};
    return {probe.byteRead ? FileCheck::Passed : FileCheck::Failed, false};
}

}  // namespace

FileCheckResult dataFileCheck(const std::string& path) {
    return checkFile(path, kMinDataFileBytes, false);
}

FileCheckResult indexFileCheck(const std::string& path) {
    return checkFile(path, kMinIndexFileBytes, true);
}

}  // namespace dl

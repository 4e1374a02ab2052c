/*
 * Runs the size and readability checks on card files and applies the damaged-file policy. Each
 * too-short file goes into a DamagedFileReport as deleted or left. Data and index checks share
 * checkFile and differ only in the minimum size and in whether an unopenable file passes.
 */
#include "catalogue/CatalogueFileChecks.h"

#include "platform/FileProbe.h"
#include "platform/FileSearch.h"
#include "platform/Sha256.h"

namespace dl {
namespace {

FileCheckResult checkFile(const std::string& path, long long minBytes, bool unopenablePasses,
                          DamagedFiles damaged) {
    FileProbe probe = probeFile(path, true);
    // An unopenable file is never deleted; for index files this case counts as passed, so the
    // recording can still be listed.
    if (!probe.opened) return {unopenablePasses ? FileCheck::Passed : FileCheck::Failed, false};
    if (probe.sizeBytes < minBytes)
        return {FileCheck::TooShort, damaged == DamagedFiles::Delete && deleteFile(path)};
    // A file of sufficient size still fails when the probe could not read from it.
    return {probe.byteRead ? FileCheck::Passed : FileCheck::Failed, false};
}

}  // namespace

DamagedFiles damagedFilesFor(const std::string& cardFolder, DamagedFiles chosen) {
    // A backup manifest overrides the caller's choice, so files in such a folder are kept rather
    // than deleted.
    return hasBackupManifest(cardFolder) ? DamagedFiles::Keep : chosen;
}

void FileCheckResult::report(const std::string& path, DamagedFileReport& damaged) const {
    // Only too-short results are recorded; passed and failed files leave the report unchanged.
    if (outcome == FileCheck::TooShort) (deleted ? damaged.deleted : damaged.left).push_back(path);
}

FileCheckResult dataFileCheck(const std::string& path, DamagedFiles damaged) {
    return checkFile(path, kMinDataFileBytes, false, damaged);
}

FileCheckResult indexFileCheck(const std::string& path, DamagedFiles damaged) {
    return checkFile(path, kMinIndexFileBytes, true, damaged);
}

void removeDamagedFile(const std::string& path, DamagedFiles damaged, DamagedFileReport& report) {
    if (damaged == DamagedFiles::Delete && deleteFile(path))
        report.deleted.push_back(path);
    else
        report.left.push_back(path);
}

}  // namespace dl

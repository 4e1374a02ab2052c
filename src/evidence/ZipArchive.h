#pragma once
// A ZIP file of a folder's files, stored without compression (recordings and MP4 files do not
// compress) so that any unzip tool reads it. Written beside its target and renamed at the
// end; a failure or a cancel leaves no file.

#include <atomic>
#include <string>
#include <vector>

#include "export/ExportMessages.h"

namespace dl {

// Writes the files (paths relative to folder, '/'-separated) under the name prefix
// ("pack/") into zipPath. Files of 4 GiB or more, and more than 65535 files, are refused.
// kExportDone, kExportCancelled or kExportFailed (error says why).
int writeStoredZip(const std::string& zipPath, const std::string& folder,
                   const std::vector<std::string>& files, const std::string& prefix,
                   FileError& error, const std::atomic<int>* cancel = nullptr);

}  // namespace dl

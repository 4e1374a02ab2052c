#pragma once
// A pack is built in a hidden folder beside its target and moved into place only when it is
// complete, so that a failed or cancelled pack leaves nothing under the target's name (and
// never replaces what was there). As a ZIP file it is written beside its target too and
// renamed at the end; the folder it was built in is removed either way.

#include <atomic>
#include <string>

#include "export/ExportMessages.h"

namespace dl {

// Why a pack cannot be written at target: it exists (a folder only when it holds something)
// or its folder is missing. Empty when it can.
FileError packTargetProblem(const std::string& target, bool zipped);

class PackStaging {
  public:
    // target: the pack's folder, or its ZIP file when zipped.
    PackStaging(std::string target, bool zipped);
    ~PackStaging();  // removes the building folder unless the pack was moved into place
    PackStaging(const PackStaging&) = delete;
    PackStaging& operator=(const PackStaging&) = delete;

    // Refuses a target that exists (a folder only when it holds something) or whose folder
    // is missing, then creates the building folder; false with the reason in error().
    bool open();
    // The building folder.
    const std::string& folder() const { return folder_; }
    // Moves the pack into place (zipping it first when zipped); false with error().
    bool commit(const std::atomic<int>* cancel = nullptr);
    const FileError& error() const { return error_; }

  private:
    bool targetFree();
    bool commitFolder();
    bool commitZip(const std::atomic<int>* cancel);

    std::string target_;
    bool zipped_;
    std::string folder_;
    bool committed_ = false;
    FileError error_;
};

}  // namespace dl

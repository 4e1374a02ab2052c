#pragma once
// Follows the mount table and tells when the file system that holds the open card goes
// away. Plain C++: the main window feeds it readings and clears the catalogue once.

#include <set>
#include <string>
#include <vector>

#include "platform/BlockDevices.h"

namespace dl {

class CardRemovalWatch {
  public:
    // Takes a new reading of the mount points. Returns true when the mount point that held
    // cardFolder has disappeared and no check-disk run is going on: the caller then closes
    // what is loaded, clears the catalogue and forgets the card folder. Mounts that come
    // and go are traced either way; the first reading only sets the baseline.
    bool onMountTable(const std::vector<MountEntry>& mounts, const std::string& cardFolder,
                      bool checkDiskRunning);

  private:
    std::vector<MountEntry> known_;
    bool started_ = false;
};

}  // namespace dl

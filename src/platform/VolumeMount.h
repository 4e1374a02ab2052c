#pragma once
// Unmounting and mounting a removable volume: through the desktop's udisks service
// (udisksctl) when it is there, else the plain umount command for unmounting.

#include <optional>
#include <string>

namespace dl {

// True when udisksctl can be run.
bool udisksAvailable();

// Unmounts device; true when it is no longer mounted afterwards.
bool unmountDevice(const std::string& device);

// Mounts device through udisksctl; the mount point, or nullopt when that is not possible.
std::optional<std::string> mountDeviceWithUdisks(const std::string& device);

}  // namespace dl

#pragma once
// The format step of the card initialisation ("Format SD Card"): size class, the card-type
// question when the size is unknown, unmounting, a last check that the device is
// removable, the surface check of a full format, and mkfs.fat.

#include "device/CardInitialiser.h"

namespace dl {

enum class FormatStatus { Success = 0, Failure = 1, Cancelled = 2 };

// Formats volume; shows "Format Fail" or "Format Cancel" itself (success is silent, the
// initialisation goes on). The volume is left unmounted.
FormatStatus formatCard(const MountedVolume& volume, const CardInitOptions& options,
                        CardInitServices& services);

}  // namespace dl

#pragma once
// The format step of the card initialisation ("Format SD Card"): size class, the card-type
// question when the size is unknown, unmounting, a last check that the card is still
// there, and the service's format (with the surface check of a full format).

#include "device/CardInitialiser.h"

namespace dl {

enum class FormatStatus { Success = 0, Failure = 1, Cancelled = 2 };

// Formats volume; shows "Format Fail" or "Format Cancel" itself (success is silent, the
// initialisation goes on). The volume is left unmounted.
FormatStatus formatCard(const RemovableCard& card, RemovableCards& cards,
                        const CardInitOptions& options, CardInitServices& services);

}  // namespace dl

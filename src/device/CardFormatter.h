#pragma once
// The format step of the card initialisation ("Format SD Card"): size class, the card-type
// question when the size is unknown, unmounting, a last check that the card is still
// there, and the service's format (with the surface check of a full format).

#include <optional>
#include <string>

#include "device/CardInitialiser.h"

namespace dl {

enum class FormatStatus { Success = 0, Failure = 1, Cancelled = 2 };

// Formats volume; shows "Format Fail" or "Format Cancel" itself (success is silent, the
// initialisation goes on). The volume is left unmounted.
FormatStatus formatCard(const RemovableCard& card, RemovableCards& cards,
                        const CardInitOptions& options, CardInitServices& services);

// The card at the confirmed card's device as the service sees it now (now), or why it is
// not the card the user confirmed: "the card /dev/sdb1 was removed", "The card was
// changed: the serial ... is now ...". Empty when it is.
std::string confirmedCardNow(const RemovableCard& card, RemovableCards& cards,
                             std::optional<RemovableCard>& now);

}  // namespace dl

#pragma once
// The card service of this machine: the desktop's disk service (UDisks2) when it answers on
// the system bus, else the tools run directly (for root, or where no desktop runs).

#include <memory>

#include "platform/RemovableCards.h"

namespace dl {

std::unique_ptr<RemovableCards> makeSystemCards();

}  // namespace dl

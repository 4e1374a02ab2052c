// Built without Qt D-Bus: the tools are run directly.
#include "platform/udisks/SystemCards.h"

namespace dl {

std::unique_ptr<RemovableCards> makeSystemCards() {
    return makeDirectCards();
}

}  // namespace dl

/*
 * Uses the UDisks2 card service when it answers on the system bus, otherwise falls back to running
 * the tools directly.
 */
#include <QDBusConnection>

#include "platform/udisks/SystemCards.h"
#include "platform/udisks/Udisks2Cards.h"

namespace dl {

std::unique_ptr<RemovableCards> makeSystemCards() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (Udisks2Cards::serviceAvailable(bus)) return std::make_unique<Udisks2Cards>(bus);
    return makeDirectCards();
}

}  // namespace dl

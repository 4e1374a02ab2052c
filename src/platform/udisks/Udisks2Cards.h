#pragma once
// The memory cards through the desktop's disk service, UDisks2 on the system bus: the
// removable drives' volumes (and loop devices the user set up) with their size, label,
// model and mount point; unmount and mount; a FAT file system written through a device
// the service opens for us after the desktop's authorisation; check and repair.

#include <QDBusConnection>

#include "platform/RemovableCards.h"

namespace dl {

class Udisks2Cards : public RemovableCards {
  public:
    explicit Udisks2Cards(QDBusConnection bus);

    // True when the service answers on bus.
    static bool serviceAvailable(const QDBusConnection& bus);

    std::string serviceName() const override { return "UDisks2"; }
    std::vector<RemovableCard> list() override;
    CardStepResult unmount(const RemovableCard& card) override;
    CardStepResult mount(const RemovableCard& card) override;
    CardStepResult format(const RemovableCard& card, const CardFormat& formatting,
                          const std::atomic<int>* cancel) override;
    CardStepResult check(const RemovableCard& card, const std::atomic<int>* cancel) override;
    CardStepResult repair(const RemovableCard& card) override;

  private:
    QDBusConnection bus_;
};

}  // namespace dl

#pragma once
// The memory cards a user can format and repair: the removable drives' volumes (and loop
// devices backed by a file), found and worked on through a service. Two services stand
// behind this interface: the desktop's disk service (UDisks2 over D-Bus, with its
// authorisation prompt) and the tools run directly (mkfs.fat, fsck.fat, mount) for root
// and for image files named on the command line.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/FatTools.h"

namespace dl {

struct RemovableCard {
    std::string device;      // "/dev/sdb1", or the image file
    std::string label;       // the volume label; empty when it has none
    std::string model;       // the drive's vendor and model, or "Image file"
    std::string fsType;      // "vfat", "exfat", ...; empty when not formatted
    std::string mountPoint;  // empty when not mounted
    uint64_t sizeBytes = 0;
    uint64_t offsetBytes = 0;  // where a partition starts on its disk
    int sectorBytes = 512;
    bool isImageFile = false;
    std::string serviceId;  // how the service finds the card again (an object path)
    // What tells this card from another put into the same reader.
    std::string driveId;  // the disk service's drive id; empty when not told
    std::string serial;   // the drive's or card's serial number; empty when not told
    std::string uuid;     // the file system's UUID (a FAT volume id); empty when none

    bool isFat() const;
    // "VAVEZARO3, 3.9 GB, Generic SD Reader, serial 0x1234abcd (/dev/sdb1)", or the file
    // system's UUID where no serial is told: how questions name the card.
    std::string description() const;
};

// How now differs from the card the user confirmed, found again at the same device: drive
// id, serial, model, size and file-system UUID, each compared where the confirmed card
// told it ("the serial 0x1 is now 0x2; the size 2.0 GB is now 3.9 GB"); empty when nothing
// differs.
std::string identityChange(const RemovableCard& confirmed, const RemovableCard& now);

// "3.9 GB", "980 MB".
std::string sizeText(uint64_t bytes);

enum class CardStep { Done, Failed, Cancelled, NotAuthorised, Gone };

struct CardStepResult {
    CardStep status = CardStep::Failed;
    std::string detail;      // why it failed, in words a user can act on
    bool consistent = true;  // check: no errors were found
    std::string mountPoint;  // mount: where the card is now

    bool ok() const { return status == CardStep::Done; }
    static CardStepResult of(CardStep status, std::string why = {}) {
        CardStepResult result;
        result.status = status;
        result.detail = std::move(why);
        return result;
    }
    static CardStepResult done() { return of(CardStep::Done); }
    static CardStepResult failed(std::string why) { return of(CardStep::Failed, std::move(why)); }
};

struct CardFormat {
    FatType type = FatType::Fat32;
    int clusterBytes = 32768;
    std::string label;
    // Set for a full format: every byte is read first, reporting the percentage done;
    // returning false cancels before anything is written.
    std::function<bool(int percent)> surfaceProgress;
};

class RemovableCards {
  public:
    virtual ~RemovableCards() = default;

    // "UDisks2" or "direct": which service answers, for messages and the command line.
    virtual std::string serviceName() const = 0;
    // Every card found, in a stable order.
    virtual std::vector<RemovableCard> list() = 0;

    virtual CardStepResult unmount(const RemovableCard& card) = 0;
    virtual CardStepResult mount(const RemovableCard& card) = 0;
    // Makes a FAT file system of the given kind; cancel is honoured before anything is
    // written, never half-way.
    virtual CardStepResult format(const RemovableCard& card, const CardFormat& formatting,
                                  const std::atomic<int>* cancel) = 0;
    // Checks without changing anything; a cancel stops the check.
    virtual CardStepResult check(const RemovableCard& card, const std::atomic<int>* cancel) = 0;
    // Repairs; not interrupted once started (a half-made repair is worse than waiting).
    virtual CardStepResult repair(const RemovableCard& card) = 0;
};

// The card among cards that target names: its device (links resolved) or its mount point.
std::optional<RemovableCard> findCard(const std::vector<RemovableCard>& cards,
                                      const std::string& target);

// The tools run directly. With imageFile, the one card is that file (formatted and checked
// in place, never mounted); otherwise the removable block devices that sysfs reports.
std::unique_ptr<RemovableCards> makeDirectCards(std::optional<std::string> imageFile = {});

}  // namespace dl

/*
 * Helpers for removable cards: the FAT test on the file-system type, and the size and description
 * texts shown to users. There is also the comparison with the card a user confirmed, and the
 * lookup of a card by device or mount point.
 */
#include "platform/RemovableCards.h"

#include <cstdio>

#include "platform/BlockDevices.h"

namespace dl {

bool RemovableCard::isFat() const {
    return fsType == "vfat" || fsType == "msdos" || fsType == "fat";
}

std::string sizeText(uint64_t bytes) {
    char text[32];
    // Units are binary. From 2^30 bytes one decimal of GiB is shown, so 4194304000 bytes give "3.9
    // GB". Below that, whole MiB rounded down are shown, so 1073741823 bytes give "1023 MB".
    if (bytes >= (uint64_t(1) << 30))
        std::snprintf(text, sizeof text, "%.1f GB", double(bytes) / double(uint64_t(1) << 30));
    else
        std::snprintf(text, sizeof text, "%llu MB", (unsigned long long)(bytes >> 20));
    // Numbers are for people here, but a decimal comma from the locale would still do; keep
    // the point so that messages and tests read alike everywhere.
    for (char& c : text)
        if (c == ',') c = '.';
    return text;
}

std::string RemovableCard::description() const {
    std::string text = label.empty() ? "" : label + ", ";
    text += sizeText(sizeBytes);
    if (!model.empty()) text += ", " + model;
    if (!serial.empty())
        text += ", serial " + serial;
    else if (!uuid.empty())
        text += ", UUID " + uuid;
    return text + " (" + device + ")";
}

std::string identityChange(const RemovableCard& confirmed, const RemovableCard& now) {
    std::string changes;
    auto compare = [&changes](const char* what, const std::string& was, const std::string& is) {
        // A field the confirmed card did not tell is never compared, and a field now empty reads
        // as "none".
        if (was.empty() || was == is) return;
        if (!changes.empty()) changes += "; ";
        changes += std::string("the ") + what + " " + was + " is now " + (is.empty() ? "none" : is);
    };
    compare("drive", confirmed.driveId, now.driveId);
    compare("serial", confirmed.serial, now.serial);
    compare("model", confirmed.model, now.model);
    // The exact byte count is added so that two sizes rounding to the same text still read
    // differently.
    if (confirmed.sizeBytes != 0 && confirmed.sizeBytes != now.sizeBytes)
        compare(
            "size",
            sizeText(confirmed.sizeBytes) + " (" + std::to_string(confirmed.sizeBytes) + " bytes)",
            sizeText(now.sizeBytes) + " (" + std::to_string(now.sizeBytes) + " bytes)");
    compare("file system UUID", confirmed.uuid, now.uuid);
    return changes;
}

std::optional<RemovableCard> findCard(const std::vector<RemovableCard>& cards,
                                      const std::string& target) {
    // Both sides are resolved so that a link finds its device, while a mount point is compared
    // with the resolved target. The first match in cards wins.
    std::string wanted = realPathOf(target).value_or(target);
    for (const RemovableCard& card : cards) {
        if (realPathOf(card.device).value_or(card.device) == wanted) return card;
        if (!card.mountPoint.empty() && card.mountPoint == wanted) return card;
    }
    return std::nullopt;
}

}  // namespace dl

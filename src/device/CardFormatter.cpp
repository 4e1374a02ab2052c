/*
 * Formats a confirmed removable card for the recorder and reports failure or cancellation to the
 * user. formatCard resets the progress to 0..100 and picks a size class, asking for the card type
 * when the size is unknown. It then hands the derived FAT type to runFormatSteps, which checks the
 * card, unmounts it, checks it again, confirms it is unmounted, and only then calls the service's
 * format. Every step's result is reduced to a FormatRun, a status plus a reason, and a success is
 * never told to the user here. confirmedCardNow is shared with the card test and fills the
 * caller's now with the card found at the device.
 */
#include "device/CardFormatter.h"

#include <optional>

#include "platform/Trace.h"

namespace dl {
namespace {

// The size class, asking for the card type when the size is unknown; none when the user
// chose "Other".
std::optional<CardSizeClass> decideSizeClass(const RemovableCard& card,
                                             CardInitServices& services) {
    std::optional<CardSizeClass> sizeClass;
    // A size of 0 means unknown. Otherwise, for example, 4,000,000,000 bytes >> 20 gives 3814 MB,
    // which is at least kLargeCardMb (3001), so the card is Large.
    if (card.sizeBytes != 0) {
        sizeClass = sizeClassFor(card.sizeBytes);
    } else {
        // Only answers 0 and 1 set a class. Any other answer, such as "Other", returns nullopt,
        // which formatCard treats as a cancellation.
        int answer = services.prompts.choose(
            DeviceTexts::caption(), TextRef{"GUI", "SelectSDType", "Select SD Card Type for KLT-S"},
            {"SD", "SDHC", "Other"});
        if (answer == 0) sizeClass = CardSizeClass::Small;
        if (answer == 1) sizeClass = CardSizeClass::Large;
        if (!sizeClass) return std::nullopt;
    }
    DL_TRACE("big SD:%d", *sizeClass == CardSizeClass::Large ? 1 : 0);
    return sizeClass;
}

// How a format run ended, and why when it failed.
struct FormatRun {
    FormatStatus status = FormatStatus::Failure;
    std::string detail;
};

// An ok step becomes Success and a cancelled step becomes Cancelled, both without a reason. Every
// other status becomes a Failure carrying the step's detail, which is traced under the label what.
FormatRun runOf(const CardStepResult& step, const char* what) {
    if (step.ok()) return {FormatStatus::Success, {}};
    if (step.status == CardStep::Cancelled) return {FormatStatus::Cancelled, {}};
    DL_TRACE("%s: %s", what, step.detail.c_str());
    return {FormatStatus::Failure, step.detail};
}

// A failure with the reason when the card at the device is not the one confirmed.
FormatRun sameCardNow(const RemovableCard& card, RemovableCards& cards,
                      std::optional<RemovableCard>& now) {
    // An empty problem means the device still holds the confirmed card, and now is filled in
    // either way.
    std::string problem = confirmedCardNow(card, cards, now);
    if (problem.empty()) return {FormatStatus::Success, {}};
    DL_TRACE("%s", problem.c_str());
    return {FormatStatus::Failure, problem};
}

FormatRun runFormatSteps(const RemovableCard& card, RemovableCards& cards, FatType type,
                         const CardInitOptions& options, CardInitServices& services) {
    WorkerHost& progress = services.progress;
    // Cancellation is checked before anything touches the card.
    if (progress.cancelRequested()) return {FormatStatus::Cancelled, {}};
    showPhase(services, InitPhase::Unmount, 0);
    // The card behind the device may have been exchanged, or mounted, since the user
    // confirmed it: look again, unmount what is there now, and look once more right before
    // anything is written.
    std::optional<RemovableCard> now;
    // A Success here guarantees that now holds a card, so dereferencing it below is valid.
    if (FormatRun same = sameCardNow(card, cards, now); same.status != FormatStatus::Success)
        return same;
    FormatRun off = runOf(cards.unmount(*now), "Fail to unmount");
    if (off.status != FormatStatus::Success) return off;
    progress.setProgressPos(5);
    // The second look refreshes now, so its mount point shows the state after the unmount. A card
    // that still reports a mount point is refused rather than formatted.
    if (FormatRun same = sameCardNow(card, cards, now); same.status != FormatStatus::Success)
        return same;
    if (!now->mountPoint.empty()) {
        DL_TRACE("Still mounted: %s", card.device.c_str());
        return {FormatStatus::Failure, "the card " + card.device + " is mounted at " +
                                           now->mountPoint + " and was not unmounted"};
    }
    // The surface callback is left empty for a quick format.
    CardFormat formatting{type, kCardClusterBytes, kCardVolumeLabel, {}};
    if (!options.quickFormat) {
        showPhase(services, InitPhase::Surface, 5);
        bool writing = false;
        // Maps the surface check's 0..100 onto 5..85: 50 gives 5 + 40 = 45, and 100 gives 85. At
        // 100 the phase switches to FileSystem, and writing keeps that switch from repeating.
        // Returning false asks the format to stop once cancellation is requested.
        formatting.surfaceProgress = [&services, &progress, &writing](int percent) {
            progress.setProgressPos(5 + percent * 80 / 100);
            if (percent >= 100 && !writing) {
                writing = true;
                showPhase(services, InitPhase::FileSystem, 85);
            }
            return !progress.cancelRequested();
        };
    } else {
        showPhase(services, InitPhase::FileSystem, 5);
    }
    // The host's cancel flag is also handed to the format itself, so a quick format without a
    // surface callback can still see a cancellation.
    FormatRun made = runOf(cards.format(*now, formatting, &progress.cancelFlag()), "Format");
    // On success the progress is left at 90, and the initialisation continues from 92.
    if (made.status == FormatStatus::Success) progress.setProgressPos(90);
    return made;
}

}  // namespace

std::string confirmedCardNow(const RemovableCard& card, RemovableCards& cards,
                             std::optional<RemovableCard>& now) {
    // The card is looked up by device path among the cards listed now. No match means the card was
    // removed, and a non-empty identity change means another card was put in.
    now = findCard(cards.list(), card.device);
    if (!now) return "the card " + card.device + " was removed";
    if (std::string change = identityChange(card, *now); !change.empty())
        return "The card was changed: " + change;
    return {};
}

FormatStatus formatCard(const RemovableCard& card, RemovableCards& cards,
                        const CardInitOptions& options, CardInitServices& services) {
    const DeviceTexts& texts = services.texts;
    services.progress.setProgressRange(0, 100);
    services.progress.setProgressPos(0);
    std::optional<CardSizeClass> sizeClass = decideSizeClass(card, services);
    // Without a size class the run counts as cancelled, so choosing "Other" ends with the "Format
    // Cancel" message.
    FormatRun run{FormatStatus::Cancelled, {}};
    if (sizeClass)
        run =
            runFormatSteps(card, cards, fatTypeFor(*sizeClass, card.sizeBytes), options, services);
    if (run.status == FormatStatus::Success) return run.status;
    // A failed or cancelled run clears the progress and status text before the user is told.
    services.progress.setProgressPos(0);
    services.progress.setStatusText("");
    if (run.status == FormatStatus::Cancelled) {
        services.prompts.tell(Tone::Information, DeviceTexts::caption(),
                              DeviceTexts::message("FormatCancel", "Format Cancel"));
        return run.status;
    }
    // The reason goes to the user too, on a line of its own under the message.
    services.prompts.tell(
        Tone::Error, DeviceTexts::caption(),
        texts.message("FormatFail", "Format Fail", run.detail.empty() ? "" : "\n" + run.detail));
    return run.status;
}

}  // namespace dl

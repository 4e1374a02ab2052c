/*
 * Measures what a card really holds and how fast it writes and reads, and compares the write speed
 * with what the recorder writes at the card's settings. runCardTest reads those settings from a
 * mounted card and works out the needed rate. It then tests either the mounted file system's free
 * space or, after a question and an unmount, the whole device. A single progress callback maps the
 * write and read-back phases onto 0..200 and passes cancellation back. The result fills the
 * caller's report, and cardTestSummary turns it into text by filling "$n" marks in translated
 * strings.
 */
#include "device/CardTest.h"

#include <algorithm>

#include "device/CardFormatter.h"
#include "platform/CFormat.h"
#include "platform/Trace.h"

namespace dl {
namespace {

// Added to the needed rate only when the settings record sound.
constexpr double kSoundBytesPerSecond = 8000;  // G.711, 8 kHz

// Decimal megabytes with one decimal: 2,000,000,000 bytes gives "2000.0 MB".
std::string megabytes(uint64_t bytes) {
    return formatC("%.1f MB", double(bytes) / 1e6);
}

// The text with "$1", "$2", ... replaced (a translated text is never a format string).
std::string filled(std::string text, const std::vector<std::string>& values) {
    // Values fill "$1", "$2", ... in order. Only the first occurrence of each mark is replaced,
    // and a mark with no value stays as written.
    for (size_t i = 0; i < values.size(); ++i) {
        std::string mark = "$" + std::to_string(i + 1);
        if (size_t at = text.find(mark); at != std::string::npos)
            text.replace(at, mark.size(), values[i]);
    }
    return text;
}

}  // namespace

// Example: one camera in use with pictures of 60 and 100 kbytes and frame rates of 5 and 15 gives
// 100 * 1024 * 15 = 1,536,000 B/s. With sound this is 1,544,000 B/s, or 1.544 MB/s. Negative
// qualities and rates count as 0, and unused channels are skipped.
double recorderWriteMBps(const RecorderSettings& settings) {
    double bytesPerSecond = settings.recordAudio != 0 ? kSoundBytesPerSecond : 0;
    for (const ChannelSetting& channel : settings.channels) {
        if (channel.used == 0) continue;
        int kbytes = std::max(channel.preImageQuality, channel.postImageQuality);
        int fps = std::max(channel.preFrameRate, channel.postFrameRate);
        bytesPerSecond += double(std::max(kbytes, 0)) * 1024 * std::max(fps, 0);
    }
    return bytesPerSecond / 1e6;
}

std::string cardTestSummary(const DeviceTexts& texts, const CardTestReport& report) {
    const MediumTestResult& medium = report.medium;
    std::string text = filled(texts.gui("TestCardVerified", "Verified $1 of $2."),
                              {megabytes(medium.verifiedBytes), megabytes(medium.testedBytes)});
    // The aliased-capacity line takes precedence over the bad-block line, and it names both
    // offsets.
    if (medium.aliasedFrom)
        text += "\n" + filled(texts.gui("TestCardFake",
                                        "The card holds less than it claims: what was written "
                                        "at $1 came back at $2."),
                              {std::to_string(*medium.aliasedFrom),
                               std::to_string(*medium.firstBadOffset)});
    else if (medium.firstBadOffset)
        text += "\n" + filled(texts.gui("TestCardBad", "The first bad block is at $1."),
                              {std::to_string(*medium.firstBadOffset)});
    if (!medium.error.empty()) text += "\n" + medium.error;
    text +=
        "\n" + filled(texts.gui("TestCardSpeed", "Write $1 MB/s, read $2 MB/s."),
                      {formatC("%.1f", medium.writeMBps()), formatC("%.1f", medium.readMBps())});
    // keepsUp compares against twice the needed rate: 1.544 MB/s needed requires a write speed of
    // at least 3.088 MB/s.
    text += "\n" + filled(report.keepsUp()
                              ? texts.gui("TestCardKeepsUp",
                                          "The recorder writes $1 MB/s at the card's settings: the "
                                          "card keeps up.")
                              : texts.gui("TestCardTooSlow",
                                          "The recorder writes $1 MB/s at the card's settings: the "
                                          "card is too slow and recordings will be lost."),
                          {formatC("%.2f", report.neededMBps)});
    return text;
}

CardTestOutcome runCardTest(const RemovableCard& card, RemovableCards& cards, bool full,
                            Prompts& prompts, const DeviceTexts& texts, WorkerHost& progress,
                            CardTestReport& report) {
    const TextRef caption{"GUI", "TestCard", "Test Card"};
    // The report is cleared first, so nothing from an earlier test remains in it.
    report = {};
    report.full = full;
    RecorderSettings settings;
    // For an unmounted card the settings stay default-constructed and settingsRead stays false, so
    // the needed rate comes from the defaults.
    if (!card.mountPoint.empty()) {
        settings = readRecorderSettings(card.mountPoint, card.sizeBytes);
        report.settingsRead = settings.setIniProblem.empty();
    }
    report.neededMBps = recorderWriteMBps(settings);
    // The free-space test works through the mount point, so without one only the whole-card test
    // can run.
    if (!full && card.mountPoint.empty()) {
        prompts.tell(Tone::Warning, caption,
                     texts.message("TestCardNotMounted",
                                   "The card's file system is not mounted: mount the card to "
                                   "test its free space, or test the whole card",
                                   "\n" + card.description()));
        return CardTestOutcome::NotMounted;
    }
    std::optional<RemovableCard> now;
    if (full) {
        if (prompts.ask(
                Buttons::OkCancel, caption,
                texts.message("TestCardWhole", "Test the whole card? Everything on it is erased.",
                              "\n\n" + card.description())) != Answer::Ok)
            return CardTestOutcome::Declined;
        // The card must still be the one named in the question, and not mounted.
        std::string problem = confirmedCardNow(card, cards, now);
        if (problem.empty()) {
            CardStepResult off = cards.unmount(*now);
            if (!off.ok()) problem = off.detail;
        }
        // The assignment repeats the check so that now reflects the state after the unmount. The
        // mount point is examined only when the card is still the same.
        if (problem.empty() && (problem = confirmedCardNow(card, cards, now)).empty() &&
            !now->mountPoint.empty())
            problem = "the card " + card.device + " is mounted at " + now->mountPoint;
        if (!problem.empty()) {
            prompts.tell(
                Tone::Error, caption,
                texts.message("TestCardFail", "The card test could not run", "\n" + problem));
            return CardTestOutcome::CannotRun;
        }
    }
    progress.setProgressRange(0, 200);
    progress.setProgressPos(0);
    int lastPhase = -1;
    // Phase 0 writes and phase 1 reads back, and the status text changes only when the phase
    // changes. Example: phase 1 with 30 of 120 done gives 100 + 25 = 125. A total of 0 counts as
    // 100 percent of that phase.
    MediumTestProgress report100 = [&](int phase, uint64_t done, uint64_t total) {
        if (phase != lastPhase) {
            lastPhase = phase;
            progress.setStatusText(phase == 0
                                       ? texts.gui("TestCardWriting", "Writing the test pattern")
                                       : texts.gui("TestCardReading", "Reading it back"));
        }
        progress.setProgressPos(phase * 100 + int(total ? done * 100 / total : 100));
        return !progress.cancelRequested();
    };
    report.medium =
        full ? testWholeMedium(card.device, report100) : testFreeSpace(card.mountPoint, report100);
    progress.setStatusText("");
    if (report.medium.cancelled) {
        progress.setProgressPos(0);
        prompts.tell(Tone::Information, caption,
                     DeviceTexts::message("TestCardCancel", "Card test cancelled"));
        return CardTestOutcome::Cancelled;
    }
    // An error before any byte was tested means the test could not run. An error after some bytes
    // falls through to the summary and ends as Failed.
    if (report.medium.testedBytes == 0 && !report.medium.error.empty()) {
        prompts.tell(Tone::Error, caption,
                     texts.message("TestCardFail", "The card test could not run",
                                   "\n" + report.medium.error));
        return CardTestOutcome::CannotRun;
    }
    // Completion is shown as 200 whatever the result.
    progress.setProgressPos(200);
    DL_TRACE("Card test of %s: %llu of %llu bytes", card.device.c_str(),
             (unsigned long long)report.medium.verifiedBytes,
             (unsigned long long)report.medium.testedBytes);
    // Passing needs no error, no bad offset, a non-zero tested size and every tested byte
    // verified.
    bool passed = report.passed();
    prompts.tell(passed ? Tone::Information : Tone::Error, caption,
                 PromptText::formatted(passed ? "TestCardPassed" : "TestCardFailed",
                                       cardTestSummary(texts, report)));
    return passed ? CardTestOutcome::Passed : CardTestOutcome::Failed;
}

}  // namespace dl

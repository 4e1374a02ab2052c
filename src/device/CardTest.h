#pragma once
// The card test ("Test Card"): what a card really holds and how fast it writes and reads,
// and whether that keeps up with what the recorder writes at the card's settings. Without
// "full" the free space of the mounted card is tested and the card's files stay as they
// are; with it, after a question, the whole card is overwritten (and then holds no file
// system: initialising it makes it the recorder's again).

#include <string>

#include "device/DeviceTexts.h"
#include "device/RecorderSettings.h"
#include "platform/MediumTest.h"
#include "platform/RemovableCards.h"
#include "platform/WorkerHost.h"

namespace dl {

// What the recorder writes per second at settings, in MB (10^6 bytes): for each camera in
// use the larger of its pictures (kbytes) times the larger of its frame rates, and the
// sound (8000 bytes a second of G.711) when it records sound.
double recorderWriteMBps(const RecorderSettings& settings);

// A card keeps up when it writes at least this many times what the recorder needs (the
// recorder also rewrites its index files and the file system's tables).
inline constexpr double kWriteHeadroom = 2.0;

enum class CardTestOutcome { Passed, Failed, NotMounted, Declined, Cancelled, CannotRun };

struct CardTestReport {
    MediumTestResult medium;
    bool full = false;
    double neededMBps = 0;  // at the card's settings (the recorder's defaults when unread)
    bool settingsRead = false;
    bool keepsUp() const { return medium.writeMBps() >= neededMBps * kWriteHeadroom; }
    bool passed() const {
        return medium.error.empty() && !medium.cancelled && !medium.firstBadOffset &&
               medium.verifiedBytes == medium.testedBytes && medium.testedBytes > 0;
    }
};

// The lines the user reads: capacity verified, the first bad or aliased offset, speeds and
// whether they keep up with three cameras.
std::string cardTestSummary(const DeviceTexts& texts, const CardTestReport& report);

// Runs the test on card (found through cards) and tells the result. Progress: 0..200
// (writing, then reading back); the host's cancel flag stops it.
CardTestOutcome runCardTest(const RemovableCard& card, RemovableCards& cards, bool full,
                            Prompts& prompts, const DeviceTexts& texts, WorkerHost& progress,
                            CardTestReport& report);

}  // namespace dl

/*
 * Builds the sample card described in PlantedCard.h inside a temporary folder. The constructor
 * sets the time zone before any local time is computed. It then lists the four moments and five
 * recordings as offsets from startMs_, the default start in local milliseconds. Finally it plants
 * the moments into the sample drive options and writes the card with one log through
 * samplecard::writeCard, throwing if that fails.
 */
#include "PlantedCard.h"

#include <stdexcept>

#include "cardsearch/TelemetrySecond.h"
#include "samplecard/SampleDrive.h"

namespace dl::test {
namespace {

using samplecard::DriveMoment;
using samplecard::localTimeAt;
using samplecard::PlannedRecording;

// Builds one normal recording plan; every other field keeps its PlannedRecording default until set
// afterwards.
PlannedRecording recording(int number, int64_t startMs, std::vector<int> channels) {
    PlannedRecording planned;
    planned.entryNumber = number;
    planned.start = localTimeAt(startMs);
    planned.channels = std::move(channels);
    return planned;
}

}  // namespace

PlantedCard::PlantedCard() : root_(dir_.file("card")) {
    setTimeZone("KST-9");
    startMs_ = samplecard::localMillisOf(samplecard::SampleCardOptions::makeDefaultStart());
    moments_.quietSignals = true;
    moments_.list = {DriveMoment::braking(localTimeAt(at(11.4)), 1200, -0.8),
                     DriveMoment::speeding(localTimeAt(at(25)), 6000, 95),
                     DriveMoment::signal(localTimeAt(at(45)), 4000, kCarSignalLeft),
                     DriveMoment::gpsDropout(localTimeAt(at(70)), 8000)};
    plan_.recordings = {recording(1, at(0), {0, 1, 2}), recording(2, at(20), {0, 1, 2}),
                        recording(3, at(40), {0, 1, 2}), recording(4, at(60), {0, 1}),
                        recording(5, at(90), {0, 1})};
    // Recording 3's rear camera (channel 2) records only the first 8 of its seconds.
    plan_.recordings[2].secondsByChannel[2] = 8;
    // Recording 5 becomes a 10 s event of kind 2 triggered at its fifth second.
    PlannedRecording& event = plan_.recordings[4];
    event.event = true;
    event.durationSeconds = 10;
    event.eventKind = 2;
    event.triggerSecond = 5;
    // One log from the start whose last value, 100, matches the 100 s log in the header table.
    plan_.logs.push_back({1, localTimeAt(at(0)), 100});

    samplecard::SampleCardOptions options;
    options.framesPerSecond = kFramesPerSecond;
    samplecard::plantMoments(options, moments_);
    if (!samplecard::writeCard(root_, plan_, options))
        throw std::runtime_error("cannot write the planted card");
}

int64_t PlantedCard::at(double seconds) const {
    // For example, at(11.4) is startMs_ + 11400; fractions of a millisecond are truncated by the
    // cast.
    return startMs_ + int64_t(seconds * 1000);
}

std::string PlantedCard::cliEnv() const {
    return "TZ=KST-9 XDG_CONFIG_HOME=" + configHome();
}

}  // namespace dl::test

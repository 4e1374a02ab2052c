/*
 * Writes the card for the redaction tests: one event on channel 0 whose pictures come from the
 * codec picture source with a moving plate drawn over them. writePlateEventCard sets the plate's
 * time span from the event's start before it builds the drawing, then writes the card.
 */
#include "PlateEventCard.h"

#include "samplecard/CodecPictures.h"
#include "samplecard/SampleCard.h"
#include "samplecard/SampleDrive.h"

namespace dl::test {

samplecard::MovingPlate cascadePlate() {
    samplecard::MovingPlate plate;
    plate.textScale = 3;
    plate.darkOnLight = true;
    plate.width = 142;
    plate.height = 48;
    plate.fromX = 200;
    plate.toX = 260;
    plate.fromY = plate.toY = 300;
    return plate;
}

std::optional<int64_t> writePlateEventCard(const std::string& root, samplecard::MovingPlate& plate,
                                           int seconds, int framesPerSecond) {
    samplecard::PlannedRecording event;
    event.event = true;
    event.entryNumber = 4;
    event.start = samplecard::makeLocalTime(2010, 5, 3, 12, 3, 7);
    event.durationSeconds = seconds;
    event.channels = {0};
    event.eventKind = 1;
    event.resolutionCode = 4;  // 720 × 480 in two stacked fields
    const int64_t startMs = samplecard::localMillisOf(event.start);
    plate.startMs = startMs;
    // endMs is the last frame's time: at 15 fps over 3 s it is start + 3000 - 66, since 1000 / 15
    // truncates to 66.
    plate.endMs = startMs + seconds * 1000 - 1000 / framesPerSecond;
    samplecard::CardPlan plan;
    plan.recordings.push_back(event);
    samplecard::SampleCardOptions options;
    options.framesPerSecond = framesPerSecond;
    options.pictures = samplecard::codecPictures(80, samplecard::movingPlateDrawing(plate));
    // nullopt tells the caller the card could not be written.
    if (!samplecard::writeCard(root, plan, options)) return std::nullopt;
    return startMs;
}

}  // namespace dl::test

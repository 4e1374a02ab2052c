/*
 * Gathers what an evidence pack holds for one stretch of a loaded drive. evidenceSubjectOf sets
 * the event moment from the earliest trigger frame over all channels, falling back to the
 * stretch's middle. It then builds the list of originals in a fixed order: the drive's source
 * files, the .edx markers beside their .vdx index files, the logs whose records meet the stretch,
 * and set.ini. The earliest covering log also supplies the clock check, and every covering log's
 * records are appended in the logs' order.
 */
#include "evidence/EvidenceSubject.h"

#include <algorithm>

#include "device/RecorderSettings.h"
#include "export/PrintSheets.h"
#include "export/loaded/ExportInputs.h"
#include "export/loaded/LoadedTelemetry.h"
#include "formats/EntryName.h"
#include "formats/RecorderTime.h"
#include "platform/FileSearch.h"
#include "platform/TextCodec.h"
#include "platform/WorkerHost.h"

namespace dl {

namespace {

constexpr uint8_t kAfterTrigger = 3;  // a frame's recording phase after a trigger

// A record stands for its whole second: one at 10000 meets a stretch starting at 10500, because
// 10000 + 999 >= 10500.
bool meets(const CInfoLogFile& log, int64_t startMs, int64_t endMs) {
    auto records = log.records();
    return std::any_of(records.begin(), records.end(), [&](const LogRecord& record) {
        return record.time + 999 >= startMs && record.time <= endMs;
    });
}

// The event markers (".edx") the recorder wrote beside the recordings' index files: in the
// same folder, named by the same entry number ("0006,2012.05.01.10.30.40.edx").
std::vector<std::string> markersOf(const std::vector<std::string>& files) {
    std::vector<std::string> markers;
    for (const std::string& path : files) {
        const std::string name = fileNameOf(path);
        const size_t comma = name.find(',');
        // Only .vdx names with a comma count, the extension in any case. The part up to and
        // including the comma ("0006,") is the pattern's prefix, so "0006,*.edx" is searched for
        // in the same folder.
        if (comma == std::string::npos || toLowerAscii(name).ends_with(".vdx") == false) continue;
        // Several index files of one entry give the same markers, so a marker already gathered is
        // not added again.
        for (const std::string& marker :
             findEntries(parentFolderOf(path), name.substr(0, comma + 1) + "*.edx"))
            if (std::find(markers.begin(), markers.end(), marker) == markers.end())
                markers.push_back(marker);
    }
    return markers;
}

}  // namespace

int64_t playMsOfReading(int64_t recorderMs) {
    // Integer division truncates toward zero, so a negative reading such as -1500 first gives -1 s
    // and -500 ms.
    int64_t seconds = recorderMs / 1000, millis = recorderMs % 1000;
    // The split is moved down to a floor: -1500 becomes -2 s and 500 ms, which keeps millis in
    // 0..999.
    if (millis < 0) millis += 1000, --seconds;
    // The reading's fields are read as UTC and turned back into play milliseconds; a reading that
    // cannot be converted is returned unchanged.
    std::optional<SYSTEMTIME> fields = systemTimeFromUtcSeconds(seconds, uint16_t(millis));
    return fields ? TimeToMillis(*fields) : recorderMs;
}

// A trigger is the first frame recorded after it (its phase "after a trigger" begins there)
// that carries the event's kind; frames before it may carry the kind too.
std::optional<int64_t> triggerWithin(const CDriveRecInfo& drive, int64_t startMs, int64_t endMs) {
    std::optional<int64_t> first;
    for (int channel = 0; channel < CDriveRecInfo::kChannels; ++channel)
        for (const CInfoVdxFile& file : drive.channel(channel).files()) {
            const std::vector<FRAMEINFOVIDEO>& frames = file.frames();
            for (size_t i = 0; i < frames.size(); ++i) {
                // The phase is judged within one file, so the first frame of a file counts as a
                // beginning whenever it is in the after-trigger phase.
                const bool phaseBegins = frames[i].recPhase == kAfterTrigger &&
                                         (i == 0 || frames[i - 1].recPhase != kAfterTrigger);
                if (!phaseBegins || frames[i].triggerKind == 0) continue;
                const int64_t timeMs = TimeToMillis(frames[i].time);
                // The bounds are inclusive, and the earliest trigger across every channel and file
                // wins.
                if (timeMs >= startMs && timeMs <= endMs && (!first || timeMs < *first))
                    first = timeMs;
            }
        }
    return first;
}

std::vector<std::unique_ptr<CInfoLogFile>> logsCovering(const std::vector<std::string>& logPaths,
                                                        int64_t startMs, int64_t endMs,
                                                        int mapType) {
    std::vector<std::unique_ptr<CInfoLogFile>> logs;
    for (const std::string& path : logPaths) {
        // The name gives seconds. Logs are skipped without loading when the name time is not
        // positive, falls after the stretch, or cannot reach its start even over the longest span
        // a log may have.
        const int64_t nameMs = GetFileStartTime(path) * 1000;
        if (nameMs <= 0 || nameMs > endMs ||
            nameMs + CInfoLogFile::kMaxSpanSeconds * 1000 < startMs)
            continue;
        auto log = std::make_unique<CInfoLogFile>();
        NullWorkerHost host;
        // Only a fully loaded log with at least one record in the stretch is kept. meets being
        // true means records is non-empty, so front() below is safe to read.
        if (log->Load(path, host, mapType) == CInfoLogFile::kLoadDone &&
            meets(*log, startMs, endMs))
            logs.push_back(std::move(log));
    }
    // Logs are ordered by their first record's time, whatever order the paths came in.
    std::sort(logs.begin(), logs.end(), [](const auto& a, const auto& b) {
        return a->records().front().time < b->records().front().time;
    });
    return logs;
}

EvidenceSubject evidenceSubjectOf(const EvidenceSource& source, int64_t startMs, int64_t endMs,
                                  const LanguageTable& texts) {
    EvidenceSubject subject;
    CDriveRecInfo& drive = *source.drive;
    subject.entryPath = drive.chosenPath();
    subject.entryTitle = printDocumentTitle(source.loadedKind, subject.entryPath, texts);
    subject.startMs = startMs;
    subject.endMs = endMs;
    // Without a trigger, a stretch of 10000..20000 gets 15000 as its event moment.
    subject.eventMs =
        triggerWithin(drive, startMs, endMs).value_or(startMs + (endMs - startMs) / 2);
    subject.carPulseType = source.carPulseType;
    subject.gpsOffsetMs = source.gpsOffsetMs;

    ExportInputs inputs = ExportInputs::ofDrive(drive);
    subject.originals = inputs.sourceFiles(7, startMs, endMs);
    // markersOf returns a new vector, so the loop does not walk the list it appends to.
    for (const std::string& marker : markersOf(subject.originals))
        subject.originals.push_back(marker);
    for (const auto& log : logsCovering(source.cardLogPaths, startMs, endMs, source.mapType)) {
        subject.originals.push_back(log->path());
        // Only the first log after sorting, the earliest, measures the clock; its name records
        // which log that was.
        if (subject.clockLogName.empty()) {
            subject.clock = measureLogClock(log->records());
            subject.clockLogName = fileNameOf(log->path());
        }
        // Records are concatenated log by log in the sorted order; nothing re-sorts them across
        // logs.
        auto records = log->records();
        subject.logRecords.insert(subject.logRecords.end(), records.begin(), records.end());
    }
    // set.ini is added last, and only when it exists as a regular file.
    const std::string setIni = cardSettingsPath(source.cardRoot, kSetIni);
    if (isRegularFile(setIni)) subject.originals.push_back(setIni);
    // A default TimeCorrection is passed, so the telemetry keeps the times as recorded.
    subject.telemetry = telemetryOfDrive(drive, TimeCorrection{}, source.zone, source.cardRoot);
    return subject;
}

}  // namespace dl

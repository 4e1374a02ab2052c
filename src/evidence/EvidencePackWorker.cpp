#include "evidence/EvidencePackWorker.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/TimeText.h"
#include "drawing/OverlayComposer.h"
#include "evidence/PackSigner.h"
#include "evidence/PackStaging.h"
#include "evidence/PackVerification.h"
#include "evidence/ReportMap.h"
#include "export/Mp4ExportWorker.h"
#include "export/ReplacingFile.h"
#include "export/SourceHashes.h"
#include "export/loaded/PrintFrames.h"
#include "platform/CFormat.h"
#include "platform/FileSearch.h"
#include "platform/FolderWalk.h"
#include "platform/UserFolders.h"

namespace dl {

namespace {

constexpr size_t kCopyChunkBytes = 1 << 20;
constexpr int64_t kAroundEventMs = 5000;  // the speed and signals table: 5 s either side
constexpr int64_t kGraphAroundMs = 10000;

// Passes a step's progress on to the pack's host, keeps the step's status text, hands the
// pack's cancel on, and swallows the step's end (the pack goes on).
class StepHost : public WorkerHost {
  public:
    StepHost(WorkerHost& pack, const std::string& status) : pack_(pack) {
        pack_.setStatusText(status);
        mirrorCancel();
    }
    void setProgressRange(int low, int high) override {
        mirrorCancel();
        pack_.setProgressRange(low, high);
    }
    void setProgressPos(int pos) override {
        mirrorCancel();
        pack_.setProgressPos(pos);
    }
    void setStatusText(const std::string&) override { mirrorCancel(); }
    void finished(int) override {}

  private:
    void mirrorCancel() {
        if (pack_.cancelRequested()) requestCancel();
    }
    WorkerHost& pack_;
};

std::string utcText(int64_t utcMs) {
    int64_t seconds = utcMs / 1000, millis = utcMs % 1000;
    if (millis < 0) millis += 1000, --seconds;
    std::optional<SYSTEMTIME> t = systemTimeFromUtcSeconds(seconds, uint16_t(millis));
    if (!t) return "-";
    return stampText(*t) + formatC(".%03d UTC", int(millis));
}

std::string millisText(int64_t playMs) {
    return stampText(playMs) + formatC(".%03d", int(((playMs % 1000) + 1000) % 1000));
}

std::string degreesText(double value, char positive, char negative) {
    return formatC("%.6f %c", std::fabs(value), value < 0 ? negative : positive);
}

// The telemetry row nearest the moment, preferring one with a GPS fix within two seconds.
const TelemetryRow* rowAt(const TelemetryTrack& track, int64_t playMs, bool needFix) {
    const TelemetryRow* best = nullptr;
    int64_t bestDistance = needFix ? 2000 : INT64_MAX;
    for (const TelemetryRow& row : track.rows) {
        if (needFix && !row.fix) continue;
        const int64_t distance = std::llabs(playMsOfReading(row.recorderMs) - playMs);
        if (distance <= bestDistance) best = &row, bestDistance = distance;
        if (best && distance > bestDistance) break;
    }
    return best;
}

std::vector<PrintLine> timeLines(const EvidenceSubject& subject) {
    std::vector<PrintLine> lines{{"Entry", subject.entryTitle},
                                 {"Stretch (recorder clock)",
                                  millisText(subject.startMs) + " to " + millisText(subject.endMs)},
                                 {"Event moment (recorder clock)", millisText(subject.eventMs)}};
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    lines.insert(lines.begin() + 1,
                 {"Pack made (this computer's clock)",
                  utcText(std::chrono::duration_cast<std::chrono::milliseconds>(now).count())});
    // The recorder's reading less its offset from the receiver's UTC, measured on the log.
    const std::optional<SYSTEMTIME> reading = systemTimeFromLocalMillis(subject.eventMs);
    lines.push_back({"Event moment (UTC, by GPS)",
                     subject.clock.measured && reading
                         ? utcText(fieldsAsUtcMs(*reading) - subject.clock.offsetMs)
                         : "unknown: no GPS time to check the clock against"});
    if (subject.clockLogName.empty()) {
        lines.push_back({"Clock against GPS", "unchecked: no log covers the stretch"});
    } else {
        lines.push_back({"Clock against GPS",
                         clockCheckText(subject.clock) + " (log " + subject.clockLogName + ")"});
        if (subject.clock.measured)
            lines.push_back(
                {"Recorder zone", "UTC" + LogClock::zoneText(subject.clock.zoneMinutes)});
    }
    return lines;
}

std::vector<PrintLine> placeLines(const EvidenceSubject& subject) {
    const TelemetryRow* row = rowAt(subject.telemetry, subject.eventMs, true);
    if (!row) return {{"Position", "unknown: no GPS fix at the event moment"}};
    std::vector<PrintLine> lines{{"Position", degreesText(row->latitude, 'N', 'S') + ", " +
                                                  degreesText(row->longitude, 'E', 'W')}};
    if (row->speedKmh) lines.push_back({"Speed", formatC("%.0f km/h", *row->speedKmh)});
    if (row->courseDeg) lines.push_back({"Course", formatC("%.0f degrees", *row->courseDeg)});
    lines.push_back(
        {"Fix taken at (recorder clock)", millisText(playMsOfReading(row->recorderMs))});
    return lines;
}

std::vector<GeoPoint> routeOf(const EvidenceSubject& subject) {
    std::vector<GeoPoint> route;
    for (const LogRecord& record : subject.logRecords)
        if (record.valid && record.time + 999 >= subject.startMs && record.time <= subject.endMs)
            route.push_back({record.latitude, record.longitude});
    if (route.size() < 2)
        for (const TelemetryRow& row : subject.telemetry.rows) {
            const int64_t playMs = playMsOfReading(row.recorderMs);
            if (row.fix && playMs >= subject.startMs && playMs <= subject.endMs)
                route.push_back({row.latitude, row.longitude});
        }
    return route;
}

std::vector<GSample> graphOf(const EvidenceSubject& subject) {
    std::vector<GSample> samples;
    for (const TelemetryRow& row : subject.telemetry.rows) {
        const int64_t playMs = playMsOfReading(row.recorderMs);
        if (std::llabs(playMs - subject.eventMs) > kGraphAroundMs) continue;
        samples.push_back({.valid = 1,
                           .x = float(row.accelX),
                           .y = float(row.accelY),
                           .z = float(row.accelZ),
                           .timeMs = playMs,
                           .kind = uint8_t(row.recordKind)});
    }
    return samples;
}

std::string signalText(const std::optional<uint8_t>& carSignals, uint8_t bit) {
    if (!carSignals) return "-";
    return (*carSignals & bit) ? "on" : "off";
}

// One row a second from 5 s before the event to 5 s after it: the second's first frame.
std::vector<std::vector<std::string>> signalRows(const EvidenceSubject& subject) {
    std::vector<std::vector<std::string>> rows{
        {"Time (recorder)", "Speed", "Brake", "Left", "Right", "Hazard", "G x", "G y", "G z"}};
    int64_t lastSecond = INT64_MIN;
    for (const TelemetryRow& row : subject.telemetry.rows) {
        const int64_t playMs = playMsOfReading(row.recorderMs);
        if (std::llabs(playMs - subject.eventMs) > kAroundEventMs) continue;
        const int64_t second = playMs / 1000;
        if (second == lastSecond) continue;
        lastSecond = second;
        rows.push_back(
            {millisText(playMs), row.speedKmh ? formatC("%.0f km/h", *row.speedKmh) : "-",
             signalText(row.carSignals, kBrakeSignal), signalText(row.carSignals, kLeftTurnSignal),
             signalText(row.carSignals, kRightTurnSignal),
             signalText(row.carSignals, kEmergencySignal), formatC("%+.2f", row.accelX),
             formatC("%+.2f", row.accelY), formatC("%+.2f", row.accelZ)});
    }
    return rows;
}

// Every file of the folder with its digest, sorted by path, the lists themselves left out.
std::vector<ManifestEntry> folderEntries(const std::string& folder) {
    std::vector<std::string> files = walkRegularFiles(folder).files;
    std::sort(files.begin(), files.end());
    std::vector<ManifestEntry> entries;
    for (const std::string& relative : files) {
        if (relative == kPackSums || relative == kPackSignature) continue;
        if (std::optional<std::string> digest = sha256OfFile(joinPath(folder, relative)))
            entries.push_back({*digest, relative});
    }
    return entries;
}

}  // namespace

std::string originalsPath(const std::string& cardRoot, const std::string& path) {
    namespace fs = std::filesystem;
    std::string root = fs::path(cardRoot).lexically_normal().string();
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    const std::string relative =
        fs::path(path).lexically_normal().lexically_relative(fs::path(root)).string();
    if (relative.empty() || relative.rfind("..", 0) == 0 || relative.front() == '/')
        return cardRelativePath(path);
    return relative;
}

EvidencePackWorker::EvidencePackWorker(EvidencePackRequest request, const EvidenceSubject& subject,
                                       ExportInputs& inputs, const LanguageTable& texts)
    : request_(std::move(request)), subject_(subject), inputs_(inputs), texts_(texts) {}

int EvidencePackWorker::finish(WorkerHost& host, int code) {
    host.setStatusText("");
    host.finished(code);
    return code;
}

bool EvidencePackWorker::writeFile(const std::string& path, const std::string& bytes) {
    error_ = ReplacingFile::writeWhole(path, bytes);
    return error_.empty();
}

int EvidencePackWorker::run(WorkerHost& host) {
    error_ = {};
    files_.clear();
    PackStaging staging(request_.target, request_.zip);
    if (!staging.open()) {
        error_ = staging.error();
        return finish(host, kExportFailed);
    }
    const std::string folder = staging.folder();
    std::string problem;
    std::optional<PackSigner> signer = PackSigner::openOrCreate(request_.keyPath, problem);
    if (!signer) {
        error_ = {request_.keyPath, problem};
        return finish(host, kExportFailed);
    }
    fingerprint_ = signer->fingerprint();
    const bool redacted = !request_.redactTracks.tracks.empty();
    int code = copyOriginals(folder, host);
    if (code == kExportDone) code = writeVideo(joinPath(folder, kVideo), false, host);
    if (code == kExportDone && redacted)
        code = writeVideo(joinPath(folder, kRedactedVideo), true, host);
    if (code != kExportDone) return finish(host, code);
    if (!writeFile(joinPath(folder, kPackPublicKey), signer->publicKeyPem()) ||
        !writeFile(joinPath(folder, kReadme), packReadme(subject_, fingerprint_, redacted)))
        return finish(host, kExportFailed);
    code = writeReport(folder, host);
    if (code != kExportDone) return finish(host, code);

    host.setStatusText("Signing the list of files");
    files_ = folderEntries(folder);
    const std::string sums = manifestText(files_);
    const std::string signature = signer->sign(sums);
    if (signature.empty()) {
        error_ = {joinPath(request_.target, kPackSignature), "the list could not be signed"};
        return finish(host, kExportFailed);
    }
    if (!writeFile(joinPath(folder, kPackSums), sums) ||
        !writeFile(joinPath(folder, kPackSignature), signature))
        return finish(host, kExportFailed);
    if (host.cancelRequested()) return finish(host, kExportCancelled);
    host.setStatusText(request_.zip ? "Writing the ZIP file" : "Moving the pack into place");
    if (!staging.commit(&host.cancelFlag())) {
        error_ = staging.error();
        return finish(host, host.cancelRequested() ? kExportCancelled : kExportFailed);
    }
    return finish(host, kExportDone);
}

int EvidencePackWorker::copyOriginals(const std::string& folder, WorkerHost& host) {
    StepHost step(host, "Copying the original files");
    uint64_t totalBytes = 0, copiedBytes = 0;
    for (const std::string& path : subject_.originals)
        totalBytes += uint64_t(std::max(0LL, fileSize(path)));
    step.setProgressRange(0, int(totalBytes / kCopyChunkBytes + 1));
    std::string chunk(kCopyChunkBytes, '\0');
    for (const std::string& path : subject_.originals) {
        const std::string target =
            joinPath(joinPath(folder, "originals"), originalsPath(request_.cardRoot, path));
        makeFolders(parentFolderOf(target));
        std::ifstream in(path, std::ios::binary);
        ReplacingFile out(target);
        if (!in || !out.open()) {
            error_ = in ? out.error() : FileError::fromErrno(path);
            return kExportFailed;
        }
        Sha256 read;
        while (in) {
            if (step.cancelRequested()) return kExportCancelled;
            in.read(chunk.data(), std::streamsize(chunk.size()));
            const size_t got = size_t(in.gcount());
            read.update(chunk.data(), got);
            out.write(chunk.data(), got);
            copiedBytes += got;
            step.setProgressPos(int(copiedBytes / kCopyChunkBytes));
        }
        if (in.bad() || !out.commit()) {
            error_ = in.bad() ? FileError::fromErrno(path) : out.error();
            return kExportFailed;
        }
        if (sha256OfFile(target) != read.hex()) {
            error_ = {target, "the copy differs from the card's file"};
            return kExportFailed;
        }
    }
    return kExportDone;
}

int EvidencePackWorker::writeVideo(const std::string& path, bool redacted, WorkerHost& host) {
    StepHost step(host, redacted ? "Writing the redacted video" : "Writing the video");
    makeFolders(parentFolderOf(path));
    OverlayComposer composer(texts_);
    Mp4ExportRequest request{
        .path = path,
        .cameraBits = 7,
        .startMs = subject_.startMs,
        .endMs = subject_.endMs,
        .layout = Mp4Layout::Grid,
        .metadata = {},
        .sourceFiles = inputs_.sourceFiles(7, subject_.startMs, subject_.endMs)};
    if (redacted) {
        request.redactTracks = request_.redactTracks;
        request.redactStyle = request_.redactStyle;
    }
    Mp4ExportWorker worker(request, inputs_.aviCameras(), inputs_.audio(), composer,
                           inputs_.eventKind());
    const int code = worker.run(step);
    if (code == kExportFailed) error_ = worker.error();
    return step.cancelRequested() ? kExportCancelled : code;
}

EvidenceReport EvidencePackWorker::reportContent(const std::string& folder) {
    EvidenceReport report;
    report.title = subject_.entryTitle;
    report.times = timeLines(subject_);
    report.place = placeLines(subject_);
    std::optional<GeoPoint> place;
    if (const TelemetryRow* row = rowAt(subject_.telemetry, subject_.eventMs, true))
        place = GeoPoint{row->latitude, row->longitude};
    MapPicture map = reportMapPicture(routeOf(subject_), place, request_.offlineMapFile, 1070, 640);
    report.map = std::move(map.image);
    report.mapNote = map.note;
    report.stills = collectPrintFrames(inputs_, 7, {subject_.eventMs});
    report.carPulseType = subject_.carPulseType;
    report.gpsOffsetMs = subject_.gpsOffsetMs;
    report.graph = graphOf(subject_);
    report.eventMs = subject_.eventMs;
    report.signalTable = signalRows(subject_);
    report.files = folderEntries(folder);
    report.fingerprint = fingerprint_;
    report.notes.push_back(
        "Times are the recorder's clock as recorded; the clock check above "
        "gives its error against GPS.");
    if (!request_.redactTracks.tracks.empty())
        report.notes.push_back(std::string(kRedactedVideo) +
                               " hides regions of the pictures; the originals are untouched.");
    return report;
}

int EvidencePackWorker::writeReport(const std::string& folder, WorkerHost& host) {
    StepHost step(host, "Writing the report");
    const int code =
        writeEvidenceReport(joinPath(folder, kReport), reportContent(folder), texts_, step, error_);
    return step.cancelRequested() ? kExportCancelled : code;
}

std::string packReadme(const EvidenceSubject& subject, const std::string& fingerprint,
                       bool redacted) {
    std::string text =
        "Evidence pack written by Drivlook\n"
        "=================================\n\n"
        "Entry:        " +
        subject.entryTitle +
        "\n"
        "Stretch:      " +
        millisText(subject.startMs) + " to " + millisText(subject.endMs) +
        " (recorder clock)\n"
        "Event moment: " +
        millisText(subject.eventMs) +
        " (recorder clock)\n\n"
        "What is where\n"
        "-------------\n"
        "originals/       The recorder's own files of the stretch, copied byte for byte from the\n"
        "                 card and kept in the card's folders: each camera's index (.vdx) and\n"
        "                 data (.vdd) files, the sound's (.adx, .add), the GPS and G-sensor logs\n"
        "                 that cover the stretch (log/) and the recorder's settings\n"
        "                 (config/set.ini).\n"
        "video/cameras.mp4\n"
        "                 Every camera in one picture with the recorder's overlay (time, speed,\n"
        "                 position) and the sound; H.264/AAC, plays in any browser or player.\n";
    if (redacted)
        text +=
            "video/cameras-redacted.mp4\n"
            "                 The same with regions hidden (faces, number plates). The originals\n"
            "                 and video/cameras.mp4 are not redacted.\n";
    text +=
        "report.pdf       The entry, its times and the recorder clock checked against GPS, the\n"
        "                 place on a map, a still of each camera at the event moment, the\n"
        "                 G-sensor graph, speed and signals around it, and the SHA-256 of\n"
        "                 every file.\n"
        "README.txt       This text.\n"
        "signer.pub       The public key of whoever made the pack (Ed25519, PEM).\n"
        "SHA256SUMS       The SHA-256 of every file above.\n"
        "SHA256SUMS.sig   The Ed25519 signature of SHA256SUMS.\n\n"
        "How to check it\n"
        "---------------\n"
        "In this folder:\n\n"
        "1. No file was changed:\n"
        "     sha256sum -c SHA256SUMS\n"
        "   Every line must end in OK. A file that is not in the list was added later.\n\n"
        "2. The list is the signer's:\n"
        "     openssl pkeyutl -verify -pubin -inkey signer.pub -rawin -in SHA256SUMS "
        "-sigfile SHA256SUMS.sig\n"
        "   It must print \"Signature Verified Successfully\" (OpenSSL 3).\n\n"
        "3. The key is the one you expect:\n"
        "     openssl pkey -pubin -in signer.pub -outform DER | sha256sum\n"
        "   must print the fingerprint that the sender gave you, the one in the report:\n"
        "     " +
        fingerprint +
        "\n\n"
        "4. The originals are the card's: in the card's folder,\n"
        "     sed -n 's#  originals/#  #p' PACK/SHA256SUMS | sha256sum -c\n\n"
        "drivlook-cli verify PACK does 1 and 2 and names every changed, missing or added file.\n";
    return text;
}

}  // namespace dl

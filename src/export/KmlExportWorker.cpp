/*
 * Runs the export on the calling thread. It opens a ReplacingFile and streams the builder's
 * beginning, each log's placemarks and its ending into it, then settles the outcome: cancel, write
 * failure, icon copy, then commit. The document is committed only after the icons are copied, so a
 * failed copy leaves no new document. Every exit goes through finish, which clears the progress
 * and status before reporting the code.
 */
#include "export/KmlExportWorker.h"

#include "export/ExportMessages.h"
#include "platform/FileSearch.h"
#include "platform/Trace.h"

namespace dl {

KmlExportWorker::KmlExportWorker(std::string path, KmlStyle style, KmlTexts texts,
                                 std::vector<std::vector<KmlFix>> logs,
                                 KmlDocumentBuilder::EventSecondTest isEventSecond)
    : path_(std::move(path)),
      style_(std::move(style)),
      texts_(std::move(texts)),
      logs_(std::move(logs)),
      isEventSecond_(std::move(isEventSecond)) {}

// Returns a pointer into logs_; it is used only for the document name and is not kept.
const KmlFix* KmlExportWorker::firstValidFix() const {
    for (const auto& log : logs_)
        for (const KmlFix& fix : log)
            if (fix.valid) return &fix;
    return nullptr;
}

int KmlExportWorker::finish(WorkerHost& host, int code) {
    host.setProgressPos(0);
    host.setStatusText("");
    host.finished(code);
    return code;
}

// Icons are copied only for relative references with pointers on, since only placemarks use icons;
// with no icon source set, nothing is copied. Both icons are needed, and a missing one records its
// source path as the error.
bool KmlExportWorker::copyIcons() {
    if (!style_.iconServer.empty() || iconSource_.empty() || !style_.pointer) return true;
    std::string folder = joinPath(parentFolderOf(path_), kKmlIconFolder);
    if (!isFolder(folder)) error_ = ReplacingFile::makeFolder(folder);
    if (!error_.empty()) return false;
    for (int number : {1, 2}) {
        std::string source = joinPath(iconSource_, kmlIconName(number));
        std::optional<std::string> bytes = readFileBytes(source);
        if (!bytes) {
            error_ = {source, "the icon cannot be read"};
            return false;
        }
        error_ = ReplacingFile::writeWhole(joinPath(folder, kmlIconName(number)), *bytes,
                                           capacityBytes_);
        if (!error_.empty()) return false;
    }
    return true;
}

int KmlExportWorker::run(WorkerHost& host) {
    // Clearing the flag keeps an earlier cancel from stopping this run.
    host.cancelFlag().store(0);
    host.setProgressPos(0);
    host.setStatusText("");
    error_ = {};
    ReplacingFile file(path_, capacityBytes_);
    if (!file.open()) {
        error_ = file.error();
        return finish(host, kExportFailed);
    }
    DL_TRACE("%d, %d, %d", style_.pointerIntervalSec, style_.lineWidth, style_.lineOpacity);

    KmlDocumentBuilder builder(style_, texts_, isEventSecond_);
    file.write(builder.begin(firstValidFix()));
    int logCount = int(logs_.size());
    // Cancel is checked only between logs, so a log that has started is always processed to its
    // last record.
    for (int logIndex = 0; logIndex < logCount && !host.cancelRequested(); ++logIndex) {
        const std::vector<KmlFix>& log = logs_[size_t(logIndex)];
        host.setStatusText(std::to_string(logIndex + 1) + " / " + std::to_string(logCount));
        host.setProgressRange(0, int(log.size()));
        host.setProgressPos(0);
        builder.beginLog();
        for (size_t record = 0; record < log.size(); ++record) {
            // The position is record + 1, so the last record fills the range.
            host.setProgressPos(int(record + 1));
            std::string placemark = builder.addFix(log[record]);
            if (!placemark.empty()) file.write(placemark);
        }
    }
    // The ending is written even after a cancel; the file is then abandoned below.
    file.write(builder.end());
    // The counts are taken before the cancel test, so they also describe a cancelled run.
    pointerCount_ = builder.pointerCount();
    routeVertexCount_ = builder.routeVertexCount();

    if (host.cancelRequested()) {
        file.abandon();
        return finish(host, kExportCancelled);
    }
    // The icons only go beside a document that could be written.
    if (!file.ok()) {
        error_ = file.error();
        file.abandon();
        return finish(host, kExportFailed);
    }
    if (!copyIcons()) return finish(host, kExportFailed);
    // If the commit fails after the icons were copied, the icons stay in the icon folder.
    if (!file.commit()) {
        error_ = file.error();
        return finish(host, kExportFailed);
    }
    return finish(host, kExportDone);
}

}  // namespace dl

#include "export/KmlExportWorker.h"

#include "export/ExportMessages.h"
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

int KmlExportWorker::run(WorkerHost& host) {
    host.cancelFlag().store(0);
    host.setProgressPos(0);
    host.setStatusText("");
    ReplacingFile file(path_, capacityBytes_);
    if (!file.open()) return finish(host, kExportFailed);
    DL_TRACE("%d, %d, %d", style_.pointerIntervalSec, style_.lineWidth, style_.lineOpacity);

    KmlDocumentBuilder builder(style_, texts_, isEventSecond_);
    file.write(builder.begin(firstValidFix()));
    int logCount = int(logs_.size());
    for (int logIndex = 0; logIndex < logCount && !host.cancelRequested(); ++logIndex) {
        const std::vector<KmlFix>& log = logs_[size_t(logIndex)];
        host.setStatusText(std::to_string(logIndex + 1) + " / " + std::to_string(logCount));
        host.setProgressRange(0, int(log.size()));
        host.setProgressPos(0);
        builder.beginLog();
        for (size_t record = 0; record < log.size(); ++record) {
            host.setProgressPos(int(record + 1));
            std::string placemark = builder.addFix(log[record]);
            if (!placemark.empty()) file.write(placemark);
        }
    }
    file.write(builder.end());
    pointerCount_ = builder.pointerCount();
    routeVertexCount_ = builder.routeVertexCount();

    if (host.cancelRequested()) {
        file.abandon();
        return finish(host, kExportCancelled);
    }
    return finish(host, file.commit() ? kExportDone : kExportFailed);
}

}  // namespace dl

#pragma once
// The log export's worker: writes the KML document of the loaded logs, in load order,
// reporting progress per record and the log number as status text. Cancel takes effect
// before the next log; a cancelled or failed export leaves no file (an older document at
// the path stays as it was).

#include <string>
#include <vector>

#include "export/KmlDocument.h"
#include "export/ReplacingFile.h"
#include "platform/WorkerHost.h"

namespace dl {

class KmlExportWorker {
  public:
    KmlExportWorker(std::string path, KmlStyle style, KmlTexts texts,
                    std::vector<std::vector<KmlFix>> logs,
                    KmlDocumentBuilder::EventSecondTest isEventSecond = {});

    // Stands for the free disk space (a seam for tests).
    void setCapacityBytes(uint64_t bytes) { capacityBytes_ = bytes; }
    // The folder holding the two icons; with relative icon references (no icon server) they
    // are copied into the "icon" folder beside the document, so it shows them anywhere.
    void setIconSource(std::string folder) { iconSource_ = std::move(folder); }

    // Runs on the calling thread; hands the end code (kExportFailed, kExportCancelled,
    // kExportDone) to host.finished and returns it.
    int run(WorkerHost& host);

    int pointerCount() const { return pointerCount_; }
    // The file and the reason of a failed export.
    const FileError& error() const { return error_; }
    size_t routeVertexCount() const { return routeVertexCount_; }

  private:
    const KmlFix* firstValidFix() const;
    int finish(WorkerHost& host, int code);
    bool copyIcons();

    std::string path_;
    KmlStyle style_;
    KmlTexts texts_;
    std::vector<std::vector<KmlFix>> logs_;
    KmlDocumentBuilder::EventSecondTest isEventSecond_;
    uint64_t capacityBytes_ = ReplacingFile::kUnlimited;
    std::string iconSource_;
    FileError error_;
    int pointerCount_ = 0;
    size_t routeVertexCount_ = 0;
};

}  // namespace dl

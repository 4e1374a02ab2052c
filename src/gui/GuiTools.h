#pragma once
// The export and device commands of the main window once their guards have passed: each
// opens its dialog over what the window has loaded (the current drive and play time, the
// loaded logs with their camera previews, the ticked rows of the file list).

#include <memory>

#include "control/export/ExportSubject.h"
#include "device/CardBackup.h"
#include "device/RecordedDataService.h"
#include "gui/ToolPort.h"

namespace dl {

class CMainFrame;
struct LogPreviews;

class GuiTools : public ToolPort, private RecordedDataService {
  public:
    explicit GuiTools(CMainFrame& frame);
    ~GuiTools() override;

    bool SaveJpeg() override;
    bool SaveAvi() override;
    bool Print() override;
    bool Backup() override;
    bool ConvertKml() override;
    bool ConvertGpx() override;
    bool ConvertCsv() override;
    bool EvidencePack() override;
    bool DeviceSetting(const std::string& cardFolder) override;
    bool SdInitialize() override;

    // What the export dialogs work on now (the log previews are read again each time).
    ExportSubject exportSubject();
    // The memo selected in the loaded-entry list, or every loaded memo when none is.
    std::vector<std::string> chosenMemos() const;
    // The file list's ticked rows as paths by kind.
    BackupSelection tickedSelection() const;

  private:
    // RecordedDataService: what the device flows ask of the window.
    void closeLoaded() override;
    bool backupRecordings(const std::string& cardFolder) override;
    void deleteRecordedFiles(const std::string& cardFolder) override;

    CMainFrame& frame_;
    std::unique_ptr<LogPreviews> previews_;  // of the loaded logs, for the video exports
};

}  // namespace dl

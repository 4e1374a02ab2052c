/*
 * Carries out the main window's commands. Each command gathers the frame's state into an
 * ExportSubject or a BackupSelection and hands it to the export, backup or device dialogs.
 * Playback is paused before the export commands other than ConvertKml and the telemetry
 * conversions, and stopped before backup, device and closing work. The command methods always
 * return true, whatever the dialog did. Log previews built by exportSubject are kept in previews_
 * until the next call to exportSubject replaces them.
 */
#include "gui/GuiTools.h"

#include <QListWidget>

#include "catalogue/CardCatalogue.h"
#include "catalogue/RecordedDataDeletion.h"
#include "control/CDlgWorkerProgress.h"
#include "control/CGSensorControl.h"
#include "control/CWndSearch.h"
#include "control/device/DeviceDialogs.h"
#include "control/export/CDlgPrintPreview.h"
#include "control/export/CDlgSaveAVI.h"
#include "control/export/CDlgSaveJpeg.h"
#include "control/export/CDlgSaveKml.h"
#include "control/export/TelemetrySave.h"
#include "export/loaded/LogPreviews.h"
#include "gui/CMainBackPanel.h"
#include "gui/CMainFrame.h"
#include "gui/EvidencePackCommand.h"
#include "gui/PlaybackSession.h"
#include "gui/RedactionUi.h"
#include "platform/Trace.h"

namespace dl {

namespace {

// Negative or out-of-range rows are skipped without error; order and duplicates are kept. With
// rows {2, -1, 0} and two paths, the result is {paths[0]}.
std::vector<std::string> pathsOfRows(const std::vector<std::string>& paths,
                                     const std::vector<int>& rows) {
    std::vector<std::string> picked;
    for (int row : rows)
        if (row >= 0 && size_t(row) < paths.size()) picked.push_back(paths[size_t(row)]);
    return picked;
}

}  // namespace

GuiTools::GuiTools(CMainFrame& frame) : frame_(frame) {}

GuiTools::~GuiTools() = default;

ExportSubject GuiTools::exportSubject() {
    PlaybackSession& session = frame_.session();
    ExportSubject subject;
    // Read once from the shared context, so the whole subject describes a single loaded kind.
    subject.loadedKind = int(frame_.context().loadedKind.load());
    subject.drive = session.drives().currentDrive();
    subject.playTimeMs = session.clock().playTimeMs();
    subject.carPulseType = frame_.catalogue().carPulseType();
    subject.graphZoomLevel = frame_.panel()->graph()->data().zoomLevel();
    subject.timeCorrection = session.timeCorrection();
    subject.cardRoot = frame_.catalogue().GetCardFolder();
    // Time zone, GPS offset and redaction tracks are only filled with a drive, and the tracks only
    // while the redaction editor is open.
    if (subject.hasDrive()) {
        subject.recorderZone = session.core().recorderZone();
        subject.gpsOffsetMs = session.core().coveringGpsOffsetMs();
        if (frame_.redaction().editor().isOpen())
            subject.redactTracks = frame_.redaction().editor().tracks();
    }
    for (const auto& log : session.flows().logs())
        subject.logs.push_back(log.get());
    subject.memos = chosenMemos();
    // Previews are built only for loaded logs, from the flows' three preview slots, using the map
    // type from the settings.
    if (subject.loadedKind == int(LoadedKind::Log)) {
        previews_ = std::make_unique<LogPreviews>();
        LoadFlows& flows = session.flows();
        loadLogPreviews(*previews_, {&flows.preview(0), &flows.preview(1), &flows.preview(2)},
                        frame_.context().settings.mapType);
        subject.previewFiles = previewFiles(*previews_);
    }
    return subject;
}

// A valid selection gives just that memo; no selection (-1) or an out-of-range row gives every
// loaded memo. With 3 memos, row 1 gives {memos[1]} and row -1 gives all 3.
std::vector<std::string> GuiTools::chosenMemos() const {
    const std::vector<std::string>& memos = frame_.session().flows().memos();
    const int selected = frame_.panel()->loadedList()->currentRow();
    if (selected >= 0 && size_t(selected) < memos.size()) return {memos[size_t(selected)]};
    return memos;
}

BackupSelection GuiTools::tickedSelection() const {
    const CatalogueLists& lists = frame_.catalogue().lists();
    const CWndSearch& fileList = *frame_.panel()->fileList();
    BackupSelection selection;
    selection.events = pathsOfRows(lists.eventPaths, fileList.checkedRows(FileListKind::Event));
    // A ticked Normal row stands for a group and adds every file of that group; out-of-range rows
    // are skipped.
    for (int row : fileList.checkedRows(FileListKind::Normal))
        if (row >= 0 && size_t(row) < lists.normalRows.size())
            for (const std::string& path : lists.normalGroupFiles(size_t(row)))
                selection.normals.push_back(path);
    selection.memos = pathsOfRows(lists.memoPaths, fileList.checkedRows(FileListKind::Memo));
    selection.logs = pathsOfRows(lists.logPaths, fileList.checkedRows(FileListKind::Log));
    return selection;
}

bool GuiTools::SaveJpeg() {
    frame_.playback().Pause();
    runSaveJpegDialog(&frame_, frame_.context(), frame_.prompts(), exportSubject());
    return true;
}

bool GuiTools::SaveAvi() {
    frame_.playback().Pause();
    runSaveAviDialog(&frame_, frame_.context(), frame_.prompts(), exportSubject());
    return true;
}

bool GuiTools::Print() {
    frame_.playback().Pause();
    runPrintCommand(&frame_, frame_.context(), frame_.prompts(), exportSubject());
    return true;
}

bool GuiTools::ConvertKml() {
    // The whole subject is built, previews included when logs are loaded, but only its logs are
    // passed on.
    runSaveKmlDialog(&frame_, frame_.context(), frame_.prompts(), exportSubject().logs);
    return true;
}

bool GuiTools::ConvertGpx() {
    runSaveTelemetryCommand(frame_.context(), frame_.prompts(), exportSubject(),
                            TelemetryFormat::Gpx);
    return true;
}

bool GuiTools::ConvertCsv() {
    runSaveTelemetryCommand(frame_.context(), frame_.prompts(), exportSubject(),
                            TelemetryFormat::Csv);
    return true;
}

bool GuiTools::EvidencePack() {
    frame_.playback().Pause();
    // The catalogue's log paths are passed along with the subject, as the pack's card logs.
    runEvidencePackCommand(&frame_, frame_.context(), frame_.prompts(), exportSubject(),
                           frame_.catalogue().lists().logPaths);
    return true;
}

bool GuiTools::Backup() {
    frame_.playback().Stop();
    runBackupDialog(&frame_, frame_.context(), frame_.prompts(), frame_.cardFolder(),
                    tickedSelection());
    return true;
}

bool GuiTools::DeviceSetting(const std::string& cardFolder) {
    frame_.playback().Stop();
    // The hooks give the dialog the frame's prompts, this object and a way to reopen a card folder
    // in the frame.
    DeviceDialogHooks hooks{frame_.prompts(), *this,
                            [this](const std::string& folder) { frame_.openCard(folder); }};
    // The car pulse type that printing shows comes from the card's saved set.ini.
    if (runDeviceSettingDialog(&frame_, frame_.context(), cardFolder, hooks))
        frame_.catalogue().reloadSetIni();
    return true;
}

bool GuiTools::SdInitialize() {
    frame_.playback().Stop();
    DeviceDialogHooks hooks{frame_.prompts(), *this,
                            [this](const std::string& folder) { frame_.openCard(folder); }};
    runSdInitializeDialog(&frame_, frame_.context(), hooks);
    return true;
}

void GuiTools::closeLoaded() {
    // Playback stops before the catalogue is cleared.
    frame_.playback().Stop();
    frame_.ClearCatalogue();
}

// Selects everything instead of the ticked rows, and, unlike the commands, returns the dialog's
// own result.
bool GuiTools::backupRecordings(const std::string& cardFolder) {
    BackupSelection all;
    all.all = true;
    return runBackupDialog(&frame_, frame_.context(), frame_.prompts(), cardFolder, all);
}

void GuiTools::deleteRecordedFiles(const std::string& cardFolder) {
    const LanguageTable& texts = frame_.context().texts;
    CDlgWorkerProgress dialog(QString::fromStdString(RecordedDataDeletion::caption(texts)),
                              QString::fromStdString(texts.text("GUI", "Cancel", "Cancel")),
                              &frame_);
    DeletionResult result;
    dialog.run([&](WorkerHost& host) { result = RecordedDataDeletion(cardFolder).run(host); });
    // Each failed path goes only to the trace; the status line gives just the count.
    for (const std::string& path : result.failed)
        DL_TRACE("cannot delete %s", path.c_str());
    // With the default texts, 3 deleted, 1 failed and Cancel pressed give "Deleted 3, 1 could not
    // be deleted, cancelled".
    QString status = QString::fromStdString(texts.text("GUI", "StatusDeleted", "Deleted")) +
                     QString(" %1").arg(result.deleted.size());
    if (!result.failed.empty())
        status += QString(", %1 %2")
                      .arg(result.failed.size())
                      .arg(QString::fromStdString(
                          texts.text("GUI", "StatusNotDeleted", "could not be deleted")));
    if (result.cancelled)
        status += ", " + QString::fromStdString(texts.text("GUI", "StatusCancelled", "cancelled"));
    frame_.showStatus(status);
}

}  // namespace dl

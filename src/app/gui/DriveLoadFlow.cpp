/*
 * Runs the event and normal load commands. load stops playback, sets the current drive to -1,
 * destroys every drive and makes one empty drive per row. It then calls loadOne for each row in
 * turn under the file list's progress bar. loadOne runs the kind's filler on a worker under a
 * cancel dialog that shares a status flag with it. The first cancel or failure stops the loop,
 * destroys all drives and shows the matching message; otherwise showLoaded records the kind, fills
 * the loaded-entry list and makes the first drive current.
 */
#include "app/gui/DriveLoadFlow.h"

#include <QListWidget>

#include "app/gui/CMainBackPanel.h"
#include "app/gui/CMainFrame.h"
#include "app/gui/PlaybackSession.h"
#include "catalogue/CMgrDBSearch.h"
#include "catalogue/DriveLoadWorkers.h"
#include "control/CDlgWorkerProgress.h"
#include "control/CWndPanePanel.h"
#include "control/CWndPlayTimePanel.h"
#include "control/CWndSearch.h"
#include "formats/EntryName.h"
#include "platform/Trace.h"

namespace dl {

namespace {

// The status the dialog sets when Cancel is pressed; its value 2 equals kCancelled, and fillers
// report failure as 3, equal to kFailed.
constexpr int kStatusCancel = 2;

struct FlowTexts {
    TextRef loading;  // caption of the loading dialog and the progress window
    TextRef caption;  // caption of the outcome messages
    TextRef cancel;
    TextRef error;
    const char* completeTrace;
};

FlowTexts flowTexts(bool normal) {
    if (normal)
        return {{"GUI", "NormalFileLoading", "NORMAL File Loading"},
                {"GUI", "NormalFileLoad", "NORMAL File Loading"},
                {"Message", "NormalLoadCancel", "Normal Loading Cancel"},
                {"Message", "NormalLoadError", "Normal Loading Error"},
                "Complete Loading Normal."};
    return {{"GUI", "EventFileLoading", "EVENT File Loading"},
            {"GUI", "EventFileLoad", "EVENT File Loading"},
            {"Message", "EventLoadCancel", "Event Loading Cancel"},
            {"Message", "EventLoadError", "Event Loading Error"},
            "Complete Loading Event."};
}

}  // namespace

DriveFiller eventDriveFiller() {
    return
        [](CDriveRecInfo& drive, const std::vector<std::string>& files, std::atomic<int>& status) {
            // An event row brings one file; with none, status is set to 3 (failed) and 3 is
            // returned without calling the loader.
            return files.empty() ? (status = 3, 3) : loadEventDrive(drive, files.front(), status);
        };
}

DriveFiller normalDriveFiller() {
    return [](CDriveRecInfo& drive, const std::vector<std::string>& files,
              std::atomic<int>& status) { return loadNormalDrive(drive, files, status); };
}

std::string loadedDriveLine(double entryNumber, const SYSTEMTIME& begin, int64_t durationMs,
                            const LanguageTable& texts) {
    // Negative durations show as 0. Under a minute the line counts seconds, otherwise whole
    // minutes: 59999 ms gives "59 Sec" and 125000 ms gives "2 Min".
    const int64_t seconds = std::max<int64_t>(0, durationMs / 1000);
    const std::string duration =
        seconds < 60 ? std::to_string(seconds) + " " + texts.text("GUI", "Second", "Sec")
                     : std::to_string(seconds / 60) + " " + texts.text("GUI", "Minute", "Min");
    char line[160];
    // %.0f prints the entry number without decimals, so 12.0 prints as 12.
    std::snprintf(line, sizeof line, " %.0f,  %d.%.2d.%.2d %.2d:%.2d:%.2d [%s]", entryNumber,
                  begin.wYear, begin.wMonth, begin.wDay, begin.wHour, begin.wMinute, begin.wSecond,
                  duration.c_str());
    return line;
}

int DriveLoadFlow::load(bool normal, const std::vector<int>& rows) {
    const FlowTexts texts = flowTexts(normal);
    const LanguageTable& language = frame_.context().texts;
    const CatalogueLists& lists = catalogue_.lists();
    frame_.playback().Stop();
    catalogue_.SetCurDriveInfo(-1);
    session_.destroyAll();
    const int count = int(rows.size());
    session_.drives().recreate(count);
    CWndSearch* fileList = frame_.panel()->fileList();
    fileList->showProgress(QString::fromStdString(texts.loading.resolve(language)), count);
    int result = kLoaded;
    // The loop stops at the first row that does not load; later rows keep their empty drives until
    // destroyAll below.
    for (int k = 0; k < count && result == kLoaded; ++k) {
        const size_t row = size_t(rows[size_t(k)]);
        std::vector<std::string> files;
        // A row index past the end of its list leaves files empty, which the event filler reports
        // as a failure.
        if (normal && row < lists.normalRows.size())
            files = lists.normalGroupFiles(row);
        else if (!normal && row < lists.eventRows.size())
            files = {lists.eventRows[row].path};
        result = loadOne(normal, k, count, files);
        fileList->setProgressPos(k + 1);
    }
    fileList->hideProgress();
    // On cancel or failure nothing stays loaded: every drive, including those already filled, is
    // destroyed before the message.
    if (result != kLoaded) {
        session_.destroyAll();
        DL_TRACE("%s", result == kCancelled ? "Cancel Loading Event." : "Fail Loading Event.");
        frame_.showMessage(texts.caption, result == kCancelled ? texts.cancel : texts.error);
        return result;
    }
    showLoaded(normal);
    DL_TRACE("%s", texts.completeTrace);
    return kLoaded;
}

int DriveLoadFlow::loadOne(bool normal, int index, int count,
                           const std::vector<std::string>& files) {
    const LanguageTable& language = frame_.context().texts;
    const FlowTexts texts = flowTexts(normal);
    const QString caption = QString::asprintf(
        "%s  [ %d / %d ]", texts.loading.resolve(language).c_str(), index + 1, count);
    CDriveRecInfo& drive = *session_.drives().drive(index);
    std::atomic<int> status{0};
    CDlgWorkerProgress dialog(
        caption, QString::fromStdString(language.text("GUI", "Cancel", "Cancel")), &frame_);
    dialog.setObjectName("loadingDialog");
    // The dialog writes kStatusCancel into status when Cancel is pressed; the filler polls the
    // same atomic.
    dialog.setStatusFlag(&status, kStatusCancel);
    DriveFiller& fill = normal ? normalFiller_ : eventFiller_;
    // The filler's return value is ignored; the outcome is read from status after run returns.
    dialog.run([&](WorkerHost&) { fill(drive, files, status); });
    const int outcome = status.load();
    // Any other status, including 0 when the filler sets none, counts as loaded.
    if (outcome == kStatusCancel || outcome == kFailed) {
        drive.reset();
        return outcome == kStatusCancel ? kCancelled : kFailed;
    }
    // showLoaded takes the entry number from this chosen path.
    if (!files.empty()) drive.setChosenPath(files.front());
    return kLoaded;
}

void DriveLoadFlow::showLoaded(bool normal) {
    const int kind =
        normal ? static_cast<int>(LoadedKind::Normal) : static_cast<int>(LoadedKind::Event);
    frame_.context().loadedKind = kind;
    session_.attachLoaded(kind);
    CMainBackPanel* panel = frame_.panel();
    panel->playTime()->setPlayTime(currentLocalTime());
    panel->panes()->setDrivesLoaded(true);
    panel->panes()->setMemosLoaded(false);
    QListWidget* list = panel->loadedList();
    list->clear();
    for (const auto& drive : session_.drives().drives()) {
        list->addItem(QString::fromStdString(
            loadedDriveLine(GetEntryNumber(drive->chosenPath()), drive->beginTime(),
                            drive->endMs() - drive->beginMs(), frame_.context().texts)));
    }
    // The first drive is made current only when any drive was loaded.
    if (!session_.drives().drives().empty()) catalogue_.SetCurDriveInfo(0);
    emit frame_.contentLoaded();
}

}  // namespace dl

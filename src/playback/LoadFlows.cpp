/*
 * Turns catalogue selections into loaded drives, logs or memos. A flow checks the selection,
 * remembers the loaded kind, unloads everything and loads each entry in turn through an
 * EntryLoading dialog run by LoadingUi. Success sets the new kind and tells the UI. Cancellation
 * or failure drops what was partly loaded, restores the earlier kind and shows a message.
 * loadedEntryLines reads loadedKind_ and the loaded drives, memos or logs to build one list line
 * per entry.
 */
#include "playback/LoadFlows.h"

#include <cstdio>

#include "catalogue/LogDuration.h"
#include "formats/EntryName.h"
#include "formats/LogClock.h"
#include "platform/FileSearch.h"
#include "platform/SystemTime.h"
#include "platform/Trace.h"
#include "playback/DriveLoadWorkers.h"

namespace dl {
namespace {

const TextRef kLogLoading{"GUI", "LogFileLoadCaption", "LOG File Loading"};

// The window's loaded kind and the drives' (the play clock's log or video mode follows it).
// While a flow fills new drives or logs it is None: a jump asked for meanwhile (a map
// click) finds nothing to act on; a flow that is cancelled or fails gives the earlier kind
// back.
void setLoadedKind(std::atomic<LoadedKind>& loadedKind, LoadedDrives& drives, LoadedKind kind) {
    // The atomic kind is set before the drives learn of it.
    loadedKind = kind;
    drives.setLoadedKind(kind);
}

// The paths of the rows that exist, in the order given.
template <typename Rows, typename PathOf>
std::vector<std::string> pathsOfRows(const Rows& listRows, const std::vector<int>& rows,
                                     PathOf pathOf) {
    std::vector<std::string> paths;
    // Rows outside the list are skipped without a message.
    for (int row : rows)
        if (row >= 0 && row < int(listRows.size())) paths.push_back(pathOf(listRows[size_t(row)]));
    return paths;
}

std::string dateTimeText(const SYSTEMTIME& t) {
    char text[64];
    // The year is printed unpadded and every other field with two digits. snprintf cuts the text
    // to fit 64 bytes.
    std::snprintf(text, sizeof text, "%d.%.2d.%.2d %.2d:%.2d:%.2d", t.wYear, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond);
    return text;
}

std::string numberText(const std::string& path) {
    char text[48];
    // The entry number is printed without decimals, with a leading space and a comma and two
    // spaces after it.
    std::snprintf(text, sizeof text, " %.0f,  ", GetEntryNumber(path));
    return text;
}

}  // namespace

LoadResult LoadingUi::runLoading(EntryLoading& dialog) {
    // The dialog runs to completion on the calling thread, with a host that provides nothing.
    NullWorkerHost host;
    return dialog.runBlocking(host);
}

// The texts and worker of the event or the normal flow.
struct LoadFlows::DriveFlow {
    EntryLoading::Mode mode;
    LoadedKind kind;
    TextRef progress;
    TextRef caption;
    TextRef none;
    TextRef cancelled;
    TextRef failed;
    const char* completeTrace;
};

LoadFlows::LoadFlows(const LanguageTable& texts, Prompts& prompts, LoadingUi& ui,
                     LoadedDrives& drives, std::atomic<LoadedKind>& loadedKind)
    : texts_(texts), prompts_(prompts), ui_(ui), drives_(drives), loadedKind_(loadedKind) {}

void LoadFlows::message(Tone tone, const TextRef& caption, const TextRef& text) {
    prompts_.tell(tone, caption, text);
}

void LoadFlows::unloadAll() {
    // The UI hears about the unload first. The kind goes to None before the drives are destroyed,
    // so nothing acts on them meanwhile.
    ui_.unloading();
    setLoadedKind(loadedKind_, drives_, LoadedKind::None);
    // The current drive is unselected before the drives are destroyed.
    drives_.SetCurDriveInfo(-1);
    drives_.destroyAll();
    logs_.clear();
    memos_.clear();
}

// ---- drives -----------------------------------------------------------------------------

LoadResult LoadFlows::loadEvents(const CatalogueLists& lists, const std::vector<int>& rows) {
    static const DriveFlow flow{EntryLoading::kEventDrive,
                                LoadedKind::Event,
                                {"GUI", "EventFileLoading", "EVENT File Loading"},
                                {"GUI", "EventFileLoad", "EVENT File Loading"},
                                {"Message", "NoSelectedEvent", "No Event is selected"},
                                {"Message", "EventLoadCancel", "Event Loading Cancel"},
                                {"Message", "EventLoadError", "Event Loading Error"},
                                "Complete Loading Event."};
    const std::vector<std::string> paths =
        pathsOfRows(lists.eventRows, rows, [](const CatalogueRow& row) { return row.path; });
    return loadDrives(flow, paths, {});
}

LoadResult LoadFlows::loadNormals(const CatalogueLists& lists, const std::vector<int>& rows) {
    static const DriveFlow flow{EntryLoading::kNormalDrive,
                                LoadedKind::Normal,
                                {"GUI", "NormalFileLoading", "NORMAL File Loading"},
                                {"GUI", "NormalFileLoad", "NORMAL File Loading"},
                                {"Message", "NoSelectedNormal", "No Normal is selected"},
                                {"Message", "NormalLoadCancel", "Normal Loading Cancel"},
                                {"Message", "NormalLoadError", "Normal Loading Error"},
                                "Complete Loading Normal."};
    std::vector<std::string> paths;
    std::vector<std::vector<std::string>> groups;
    for (int row : rows) {
        // Skipping bad rows keeps paths and groups at the same length, entry for entry.
        if (row < 0 || row >= int(lists.normalRows.size())) continue;
        paths.push_back(lists.normalRows[size_t(row)].row.path);
        groups.push_back(lists.normalGroupFiles(size_t(row)));
    }
    return loadDrives(flow, paths, groups);
}

LoadResult LoadFlows::loadDrives(const DriveFlow& flow, const std::vector<std::string>& paths,
                                 const std::vector<std::vector<std::string>>& groups) {
    if (paths.empty()) {
        message(Tone::Warning, flow.caption, flow.none);
        return LoadResult::NothingSelected;
    }
    // The earlier kind is kept so that a cancelled or failed flow can restore it.
    const LoadedKind earlier = loadedKind_;
    unloadAll();  // nothing counts as loaded until the flow is done
    const int count = int(paths.size());
    drives_.recreate(count);
    ui_.showListProgress(flow.progress.in(texts_), count);
    LoadResult result = LoadResult::Loaded;
    // The loop stops at the first result other than Loaded. The drives created for the rest are
    // then destroyed below.
    for (int k = 0; k < count && result == LoadResult::Loaded; ++k) {
        CDriveRecInfo& drive = *drives_.drive(k);
        const std::string path = paths[size_t(k)];
        // Without groups, as in the event flow, the group defaults to all selected paths.
        const std::vector<std::string> group = k < int(groups.size()) ? groups[size_t(k)] : paths;
        const bool normal = flow.mode == EntryLoading::kNormalDrive;
        // mapType is copied so the worker does not read the member while it runs.
        const int mapType = mapType_;
        EntryLoading dialog(
            flow.mode, k, count,
            [&drive, path, group, normal, mapType](SharedLoadStatus& status, WorkerHost&) {
                if (normal)
                    loadNormalDrive(drive, group, status, mapType);
                else
                    loadEventDrive(drive, path, status, mapType);
            });
        result = ui_.runLoading(dialog);
        // The chosen path is recorded only on success; otherwise the drive is reset.
        if (result == LoadResult::Loaded)
            drive.setChosenPath(path);
        else
            drive.reset();
        ui_.setListProgressPos(k + 1);
    }
    ui_.hideListProgress();
    if (result != LoadResult::Loaded) {
        drives_.destroyAll();
        setLoadedKind(loadedKind_, drives_, earlier);
        const bool cancelled = result == LoadResult::Cancelled;
        DL_TRACE("%s", cancelled ? "Cancel Loading Event." : "Fail Loading Event.");
        if (cancelled)
            message(Tone::Information, flow.caption, flow.cancelled);
        else
            message(Tone::Error, flow.caption, flow.failed);
        return result;
    }
    // Only a full success sets the new kind and notifies the UI.
    finishLoaded(flow.kind);
    DL_TRACE("%s", flow.completeTrace);
    return result;
}

void LoadFlows::finishLoaded(LoadedKind kind) {
    setLoadedKind(loadedKind_, drives_, kind);
    ui_.contentLoaded(kind);
}

// ---- memos ------------------------------------------------------------------------------

LoadResult LoadFlows::loadMemos(const CatalogueLists& lists, const std::vector<int>& rows) {
    // Loading memos reads no file; only the paths of the existing rows are kept.
    std::vector<std::string> paths =
        pathsOfRows(lists.memoRows, rows, [](const CatalogueRow& row) { return row.path; });
    if (paths.empty()) {
        message(Tone::Warning, {"GUI", "MemoFileLoad", "MEMO File Loading"},
                {"Message", "NoSelectedMemo", "No Memo is selected"});
        return LoadResult::NothingSelected;
    }
    unloadAll();
    memos_ = std::move(paths);
    finishLoaded(LoadedKind::Memo);
    return LoadResult::Loaded;
}

// ---- logs -------------------------------------------------------------------------------

bool LoadFlows::inTimeOrder(const std::vector<std::string>& paths) const {
    // Only neighbouring files are compared, and a pair where either file lacks valid times passes.
    // A file ending at 100 s followed by one starting at 90 s fails.
    for (size_t i = 1; i < paths.size(); ++i) {
        const std::optional<LogValidTimes> earlier = logValidTimes(paths[i - 1]);
        const std::optional<LogValidTimes> later = logValidTimes(paths[i]);
        if (earlier && later && later->firstSeconds < earlier->lastSeconds) return false;
    }
    return true;
}

LoadResult LoadFlows::loadLogs(const CatalogueLists& lists, const std::vector<int>& rows) {
    const std::vector<std::string> paths =
        pathsOfRows(lists.logRows, rows, [](const CatalogueRow& row) { return row.path; });
    if (paths.empty()) {
        message(Tone::Warning, kLogLoading, {"Message", "NoSelectedLog", "No Log is selected"});
        return LoadResult::NothingSelected;
    }
    if (!inTimeOrder(paths)) {
        message(Tone::Warning, kLogLoading,
                {"Message", "FilesAreNotTimeOrder",
                 "Selected files are not time order. Please select again."});
        // The checks are cleared so that the user selects again; nothing was unloaded.
        ui_.clearLogChecks();
        return LoadResult::NotInTimeOrder;
    }
    const LoadedKind earlier = loadedKind_;
    unloadAll();  // nothing counts as loaded until the flow is done
    // The span starts at the first file's start time. It ends at the last file's last valid
    // second, or at the current time when that file has no valid times.
    logBeginSeconds_ = GetFileStartTime(paths.front());
    const std::optional<LogValidTimes> last = logValidTimes(paths.back());
    logEndSeconds_ = last ? last->lastSeconds : currentLocalMillis() / 1000;
    // Previews come from the folder two levels above the first log. If they do not all load, every
    // preview is cleared, but loading the logs goes on.
    if (loadPreviews(parentFolderOf(parentFolderOf(paths.front()))) != LoadResult::Loaded)
        for (PreviewLoader& preview : previews_)
            preview.clear();
    const LoadResult result = loadLogFiles(paths);
    if (result == LoadResult::Loaded) {
        finishLoaded(LoadedKind::Log);
        DL_TRACE("Complete Loading Log.");
        return result;
    }
    logs_.clear();
    setLoadedKind(loadedKind_, drives_, earlier);
    const bool cancelled = result == LoadResult::Cancelled;
    DL_TRACE("%s", cancelled ? "Cancel Loading Log." : "Fail Loading Log.");
    if (cancelled)
        message(Tone::Information, kLogLoading, {"Message", "LogLoadCancel", "Log Loading Cancel"});
    else
        message(Tone::Error, kLogLoading, {"Message", "LogLoadError", "Log Loading Error"});
    return result;
}

LoadResult LoadFlows::loadPreviews(const std::string& root) {
    const int64_t begin = logBeginSeconds_, end = logEndSeconds_;
    EntryLoading dialog(EntryLoading::kPreview, 0, 1,
                        [this, root, begin, end](SharedLoadStatus& status, WorkerHost& host) {
                            for (PreviewLoader& preview : previews_)
                                preview.load(root, begin, end, status, host);
                        });
    return ui_.runLoading(dialog);
}

LoadResult LoadFlows::loadLogFiles(const std::vector<std::string>& paths) {
    const int count = int(paths.size());
    // Every log object exists before any file loads, so logs_ stays index for index with paths.
    for (int k = 0; k < count; ++k)
        logs_.push_back(std::make_unique<CInfoLogFile>());
    const int mapType = mapType_;
    for (int k = 0; k < count; ++k) {
        CInfoLogFile& log = *logs_[size_t(k)];
        const std::string path = paths[size_t(k)];
        EntryLoading dialog(EntryLoading::kLog, k, count,
                            [&log, path, mapType](SharedLoadStatus& status, WorkerHost& host) {
                                // Only kLoadFailed counts as a failure.
                                if (log.Load(path, host, mapType) == CInfoLogFile::kLoadFailed)
                                    status = LoadStatus::Failed;
                            });
        const LoadResult result = ui_.runLoading(dialog);
        if (result != LoadResult::Loaded) {
            // Only the log that stopped is reset here; loadLogs then clears all of them.
            log.Reset();
            return result;
        }
    }
    return LoadResult::Loaded;
}

// ---- the loaded-entry list ----------------------------------------------------------------

std::string LoadFlows::durationText(int64_t firstMs, int64_t lastMs) const {
    // Counted as the file list counts a group: whole seconds from the first to the last
    // record, both included.
    return lengthText(lastMs / 1000 - firstMs / 1000 + 1, durationUnits(texts_));
}

std::string LoadFlows::driveLine(const CDriveRecInfo& drive) const {
    return numberText(drive.chosenPath()) + dateTimeText(drive.beginTime()) + " [" +
           durationText(drive.beginMs(), drive.endMs()) + "]";
}

std::string LoadFlows::logLine(const CInfoLogFile& log, bool gpsCorrected) const {
    // The first and last record times go through the log's time correction before they are shown.
    const auto records = log.records();
    const TimeCorrection correction = correctionOfLog(log, gpsCorrected);
    const int64_t firstMs = records.empty() ? 0 : correction.apply(records.front().time);
    const int64_t lastMs = records.empty() ? 0 : correction.apply(records.back().time);
    // A log with no records takes its time from its path and shows a duration of one second.
    const SYSTEMTIME begin = records.empty()
                                 ? entryTimeFields(log.path())
                                 : systemTimeFromLocalMillis(firstMs).value_or(SYSTEMTIME{});
    return numberText(log.path()) + dateTimeText(begin) + " [" + durationText(firstMs, lastMs) +
           "]";
}

std::string LoadFlows::memoLine(const std::string& path) const {
    // A memo line always shows a length of 5 seconds.
    return numberText(path) + dateTimeText(entryTimeFields(path)) + "  [5 " +
           texts_.text("GUI", "Second", "sec") + "]";
}

std::vector<std::string> LoadFlows::loadedEntryLines(bool gpsCorrected) const {
    std::vector<std::string> lines;
    // The kind is read once. None, as during a load, gives an empty list.
    switch (loadedKind_.load()) {
        case LoadedKind::Event:
        case LoadedKind::Normal:
            for (const auto& drive : drives_.drives())
                lines.push_back(driveLine(*drive));
            break;
        case LoadedKind::Memo:
            for (const std::string& memo : memos_)
                lines.push_back(memoLine(memo));
            break;
        case LoadedKind::Log:
            for (const auto& log : logs_)
                lines.push_back(logLine(*log, gpsCorrected));
            break;
        case LoadedKind::None:
            break;
    }
    return lines;
}

}  // namespace dl

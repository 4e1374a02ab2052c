#pragma once
// The four load flows of the file list window: the ticked rows of one view become loaded
// content (drives, logs with their camera previews, or memos). Each drive or log is filled
// by a worker under a loading dialog (EntryLoading); a cancelled or failed flow leaves
// nothing loaded and no drive current. The viewer session runs them and makes the first
// drive current afterwards.
//
//   LoadFlows flows(texts, prompts, ui, drives, app.loadedKind);
//   LoadResult result = flows.loadEvents(catalogue.lists(), tickedRows);
//   for (const std::string& line : flows.loadedEntryLines()) ...     // the loaded-entry list
//
// Every call runs on the window thread; the workers run on the dialog's thread while
// LoadingUi::runLoading keeps the window responsive.

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "app/LanguageTable.h"
#include "app/Prompts.h"
#include "catalogue/CatalogueLists.h"
#include "formats/CInfoLogFile.h"
#include "playback/EntryLoading.h"
#include "playback/LoadedDrives.h"
#include "playback/PreviewLoader.h"

namespace dl {

// What the flows show besides their messages (those go through Prompts). The defaults
// stand for a screen without views (the CLI, tests): loading runs without a dialog.
class LoadingUi {
  public:
    virtual ~LoadingUi() = default;
    // Runs the dialog modally: shows it unless dialog.hidden(), calls dialog.start(host)
    // with a host that forwards the progress to the view, forwards Cancel to
    // dialog.cancel(), waits for host.finished() and returns dialog.result().
    virtual LoadResult runLoading(EntryLoading& dialog);
    // The file list window's progress window (event and normal flows).
    virtual void showListProgress(const std::string& /*caption*/, int /*total*/) {}
    virtual void setListProgressPos(int /*position*/) {}
    virtual void hideListProgress() {}
    // The play clock stops: the loaded drives and logs are about to be destroyed.
    virtual void unloading() {}
    // The log view's check marks are cleared (logs chosen out of time order).
    virtual void clearLogChecks() {}
    // A flow loaded content of kind (1 event, 2 normal, 3 memo, 4 log): markers, panes,
    // play-time display, graphs and map follow; the loaded-entry list is refilled.
    virtual void contentLoaded(LoadedKind /*kind*/) {}
};

class LoadFlows {
  public:
    LoadFlows(const LanguageTable& texts, Prompts& prompts, LoadingUi& ui, LoadedDrives& drives,
              std::atomic<LoadedKind>& loadedKind);

    // rows: the ticked rows of the view, 0-based, in row order (rows out of range are left
    // out). Each returns the flow's outcome.
    LoadResult loadEvents(const CatalogueLists& lists, const std::vector<int>& rows);
    LoadResult loadNormals(const CatalogueLists& lists, const std::vector<int>& rows);
    LoadResult loadMemos(const CatalogueLists& lists, const std::vector<int>& rows);
    LoadResult loadLogs(const CatalogueLists& lists, const std::vector<int>& rows);

    // One line per loaded drive, log or memo.
    // gpsCorrected: each log's line with its own recorder clock error taken off.
    std::vector<std::string> loadedEntryLines(bool gpsCorrected = false) const;

    const std::vector<std::unique_ptr<CInfoLogFile>>& logs() const { return logs_; }
    const std::vector<std::string>& memos() const { return memos_; }
    const PreviewLoader& preview(int channel) const { return previews_.at(size_t(channel)); }
    // The loaded logs' span (local seconds): begin from the first log's name, end at the
    // last log's last valid time.
    int64_t logBeginSeconds() const { return logBeginSeconds_; }
    int64_t logEndSeconds() const { return logEndSeconds_; }

    // The viewer's MapType setting for the log loader and the drives' GPS area check.
    void setMapType(int mapType) { mapType_ = mapType; }
    // Forgets the loaded drives, logs and memos.
    void unloadAll();

  private:
    struct DriveFlow;
    LoadResult loadDrives(const DriveFlow& flow, const std::vector<std::string>& paths,
                          const std::vector<std::vector<std::string>>& groups);
    LoadResult loadPreviews(const std::string& root);
    LoadResult loadLogFiles(const std::vector<std::string>& paths);
    bool inTimeOrder(const std::vector<std::string>& paths) const;
    void finishLoaded(LoadedKind kind);
    void message(Tone tone, const TextRef& caption, const TextRef& text);
    std::string driveLine(const CDriveRecInfo& drive) const;
    std::string logLine(const CInfoLogFile& log, bool gpsCorrected) const;
    std::string memoLine(const std::string& path) const;
    std::string durationText(int64_t firstMs, int64_t lastMs) const;

    const LanguageTable& texts_;
    Prompts& prompts_;
    LoadingUi& ui_;
    LoadedDrives& drives_;
    std::atomic<LoadedKind>& loadedKind_;
    std::vector<std::unique_ptr<CInfoLogFile>> logs_;
    std::vector<std::string> memos_;
    std::array<PreviewLoader, 3> previews_{PreviewLoader(0), PreviewLoader(1), PreviewLoader(2)};
    int64_t logBeginSeconds_ = 0;
    int64_t logEndSeconds_ = 0;
    int mapType_ = 0;
};

}  // namespace dl

#pragma once
// The event and normal load commands: one drive per ticked row (a normal row is its group
// of files), each filled by a worker under the loading dialog with Cancel; then the loaded
// kind, the loaded-entry list and the first drive made current, or the cancel or error
// message with nothing loaded.

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "app/gui/CommandGuards.h"
#include "playback/CDriveRecInfo.h"

namespace dl {

class CMainFrame;
class CMgrDBSearch;
class PlaybackSession;
class LanguageTable;

// Fills one drive from its files (the chosen file first) on the worker thread; polls and
// sets status (2 cancel, 3 failed) and returns it.
using DriveFiller = std::function<int(CDriveRecInfo& drive, const std::vector<std::string>& files,
                                      std::atomic<int>& status)>;

// The fillers of the loading workers on main.
DriveFiller eventDriveFiller();
DriveFiller normalDriveFiller();

// " %.0f,  %d.%.2d.%.2d %.2d:%.2d:%.2d [%d Sec|Min]" of a loaded drive.
std::string loadedDriveLine(double entryNumber, const SYSTEMTIME& begin, int64_t durationMs,
                            const LanguageTable& texts);

class DriveLoadFlow {
  public:
    enum Result { kLoaded = 1, kCancelled = 2, kFailed = 3 };

    DriveLoadFlow(CMainFrame& frame, CMgrDBSearch& catalogue, PlaybackSession& session)
        : frame_(frame), catalogue_(catalogue), session_(session) {}

    // Loads the ticked rows of the event (normal = false) or normal list; the outcome.
    int load(bool normal, const std::vector<int>& rows);
    // Stands in other workers (tests).
    void setFillers(DriveFiller event, DriveFiller normal) {
        eventFiller_ = std::move(event);
        normalFiller_ = std::move(normal);
    }

  private:
    int loadOne(bool normal, int index, int count, const std::vector<std::string>& files);
    void showLoaded(bool normal);

    CMainFrame& frame_;
    CMgrDBSearch& catalogue_;
    PlaybackSession& session_;
    DriveFiller eventFiller_ = eventDriveFiller();
    DriveFiller normalFiller_ = normalDriveFiller();
};

}  // namespace dl

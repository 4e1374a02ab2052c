#pragma once
// The handlers of the main menu and of the panel's buttons. Each checks its guard, shows
// the outcome through the frame's message sink and hands the work to the core.

#include <QDesktopServices>
#include <QObject>
#include <QUrl>
#include <functional>
#include <string>
#include <vector>

#include "control/CWndSearch.h"
#include "gui/CommandGuards.h"
#include "gui/PlaybackPort.h"
#include "playback/PaneLayout.h"

namespace dl {

class CMainFrame;

class MainCommands : public QObject {
    Q_OBJECT
  public:
    explicit MainCommands(CMainFrame& frame);

    // A guarded export or device command: the guard's message, or the tool's work.
    void runGuarded(GuardedCommand command);
    // Open-card command: choose a folder, then open it.
    void selectCardFolder();
    void openCardFolder(const std::string& folder);
    // The load command of a list: the load flow on the ticked rows, or on the highlighted
    // rows when none is ticked; the no-selection message when there are neither.
    void loadTicked(FileListKind kind);
    // The load flow of a list on the given rows (0-based); true when they were loaded.
    bool loadRows(FileListKind kind, const std::vector<int>& rows);
    void playPause();
    // F11: the highlighted channel enlarged; again: back to the 2 x 2 grid.
    void enlargeHighlighted();
    void setLayout(PaneLayoutKind layout, int channel);
    // What the layout button of that number (1..5 from the left: quad, front, interior,
    // rear, thumbnails) does.
    void pressLayoutButton(int number);
    void showAbout();
    // Help: the user manual (doc/manual.md in the program folder) through the desktop's
    // handler; a message says where it is when nothing opens it.
    void openManual();
    // How a file or page is handed to the desktop (tests put a stand-in).
    std::function<bool(const QUrl&)> openUrl = [](const QUrl& url) {
        return QDesktopServices::openUrl(url);
    };
    void showViewerSettings();
    // View > Camera Layout: the cells of the 2 x 2 grid, applied and kept on OK.
    void showCameraLayout();
    // "Export ticked…": the ticked event and normal entries, one job each.
    void exportTicked();
    void toggleFileList();

  private:
    // Says in the status bar that a command's work is not in this build yet.
    void notAvailable(const TextRef& what);
    // A volume command, then the level shown in the status bar.
    void changeVolume(void (PlaybackPort::*change)());
    void connectMenu();
    void connectButtons();
    void connectGauges();
    void connectCameraGrid();
    void connectSkipParked();
    void on(const char* key, void (MainCommands::*handler)());
    template <typename F>
    void onKey(const char* key, F handler);

    CMainFrame& frame_;
};

}  // namespace dl

#pragma once
// The card-wide search and the coverage timeline beside the main panel: a dock with the
// "Search card" pane and the timeline over the card the window has open. The card is read
// on a worker (progress and Cancel in the pane; the cache beside the settings makes a
// second read quick); a double-clicked hit or a clicked place on the timeline loads the
// recording (or log) that covers it through the file list's load flow (unless it is the
// recording shown) and moves the position to that moment through the viewer session.

#include <QDockWidget>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "cardsearch/CardSearch.h"
#include "cardsearch/CardTimeline.h"

class QAction;
class QLabel;
class QTabWidget;
class QTimer;

namespace dl {

class CMainFrame;
class CardSearchPane;
class CoverageTimelineView;
class DialogWorkerHost;

class CardSearchDock : public QDockWidget {
    Q_OBJECT
  public:
    explicit CardSearchDock(CMainFrame& frame);
    ~CardSearchDock() override;

    CardSearchPane* pane() const { return pane_; }
    CoverageTimelineView* timelineView() const { return timeline_; }
    QTabWidget* tabs() const { return tabs_; }
    // View menu: "Search Card" (Ctrl+F) and "Coverage Timeline" (Ctrl+T).
    QAction* searchAction() const { return searchAction_; }
    QAction* timelineAction() const { return timelineAction_; }

    const std::vector<CardHit>& hits() const { return hits_; }
    // The card read last (null before the first read).
    const CardTelemetry* card() const { return card_.get(); }
    bool reading() const { return reader_.joinable(); }

    // Shows the dock with the search pane or the timeline (reading the card for it).
    void showSearch();
    void showTimeline();
    // Reads the open card and lists the hits of the pane's criteria.
    void search();
    // Loads what covers a moment and moves the position there; false when nothing could.
    bool showMoment(const CoveringEntry& entry, int64_t timeMs);
    // Saves the hits as CSV at a path the user chooses.
    void saveHits();

  signals:
    // The card was read and the timeline and (after a search) the hits are shown.
    void cardRead();

  private:
    static constexpr int kDockedHeight = 320;
    static constexpr int kFloatingWidth = 900, kFloatingHeight = 460;

    enum class AfterReading { ShowTimeline, Search };
    void placeForRoom();
    void startReading(AfterReading then);
    void finishReading(int code);
    void stopReading();
    void forgetCard();
    void showHits();
    void refreshTimeline();
    void placeClicked(TimelineRow row, int64_t timeMs);
    // True when the current drive is that kind of recording and holds the moment.
    bool showingRecordingOf(const CoveringEntry& entry, int64_t timeMs);
    void jumpTo(int64_t timeMs);
    // The moment the viewer shows: the play time of a recording or the log record's time.
    std::optional<int64_t> shownMoment();
    void say(const char* key, const char* fallback);
    QWidget* buildTimelineTab();

    CMainFrame& frame_;
    QTabWidget* tabs_;
    CardSearchPane* pane_;
    CoverageTimelineView* timeline_;
    QAction* searchAction_;
    QAction* timelineAction_;
    QTimer* cursorTimer_;  // moves the timeline's line with the viewer while it is shown
    std::shared_ptr<const CardTelemetry> card_;  // window thread
    std::string cardRoot_;                       // the card card_ was read from
    std::vector<CardHit> hits_;
    // The read in progress: the worker writes readResult_ and then reports finished through
    // the host; the window thread reads it only after that report arrives (queued).
    std::unique_ptr<DialogWorkerHost> host_;
    std::optional<CardTelemetry> readResult_;
    std::thread reader_;
    AfterReading afterReading_ = AfterReading::ShowTimeline;
};

}  // namespace dl

/*
 * Runs a card-wide search and a coverage timeline in a dock. A worker thread reads the open card's
 * telemetry and reports through a DialogWorkerHost, whose queued workerFinished signal brings
 * finishReading onto the window thread; finishReading then fills the timeline and, after a search,
 * the hit list. A clicked hit or timeline place goes through showMoment, which either seeks within
 * the recording already current or first loads the covering catalogue row through the frame's
 * commands. Only one read runs at a time, since reading() is simply whether the worker thread is
 * joinable. Opening or clearing a card cancels the read and drops card_, the hits and the
 * timeline.
 */
#include "gui/CardSearchDock.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "cardsearch/EntryRows.h"
#include "cardsearch/HitsCsv.h"
#include "cardsearch/TelemetryCache.h"
#include "catalogue/CardCatalogue.h"
#include "control/cardsearch/CardSearchPane.h"
#include "control/cardsearch/CoverageTimelineView.h"
#include "control/device/DialogWorkerHost.h"
#include "gui/CMainFrame.h"
#include "gui/MainCommands.h"
#include "gui/PlaybackSession.h"
#include "platform/FileSearch.h"
#include "platform/UserFolders.h"

namespace dl {
namespace {

// These are the codes the worker passes to host->finished; finishReading treats any code but
// kReadDone, or an empty result, as a cancelled read.
constexpr int kReadDone = 1;
constexpr int kReadCancelled = 2;

// Each swatch colour comes from the view's own colourOf, applied to a default segment with only
// its kind or state changed; recovered segments get a text note instead of a swatch.
QString legendHtml() {
    auto swatch = [](const QColor& colour, const QString& name) {
        return QStringLiteral("<span style='color:%1'>&#9632;</span>&nbsp;%2&nbsp;&nbsp; ")
            .arg(colour.name(), name);
    };
    TimelineSegment normal, event, fix, lost, damaged;
    event.kind = SegmentKind::Event;
    fix.kind = SegmentKind::GpsFix;
    lost.kind = SegmentKind::GpsLost;
    damaged.state = SourceState::Damaged;
    return swatch(CoverageTimelineView::colourOf(normal), QObject::tr("normal")) +
           swatch(CoverageTimelineView::colourOf(event), QObject::tr("event")) +
           QObject::tr("hatched: recovered") + QStringLiteral("&nbsp;&nbsp; ") +
           swatch(CoverageTimelineView::colourOf(damaged), QObject::tr("damaged")) +
           swatch(CoverageTimelineView::colourOf(fix), QObject::tr("GPS fix")) +
           swatch(CoverageTimelineView::colourOf(lost), QObject::tr("GPS lost"));
}

}  // namespace

CardSearchDock::CardSearchDock(CMainFrame& frame)
    : QDockWidget(&frame), frame_(frame), host_(nullptr) {
    const LanguageTable& texts = frame_.context().texts;
    setObjectName("cardSearchDock");
    setWindowTitle(QString::fromStdString(texts.text("GUI", "SearchCardTitle", "Search Card")));
    tabs_ = new QTabWidget(this);
    pane_ = new CardSearchPane(texts, tabs_);
    pane_->setSpeedUnit(frame_.context().settings.display.speedUnit);
    tabs_->addTab(pane_, windowTitle());
    tabs_->addTab(buildTimelineTab(),
                  QString::fromStdString(texts.text("GUI", "CoverageTimeline", "Timeline")));
    setWidget(tabs_);

    connect(pane_, &CardSearchPane::searchRequested, this, &CardSearchDock::search);
    connect(pane_, &CardSearchPane::cancelRequested, this, &CardSearchDock::stopReading);
    connect(pane_, &CardSearchPane::saveRequested, this, &CardSearchDock::saveHits);
    // The index comes from the pane: out-of-range values are ignored, and a hit with no covering
    // entry only reports that in the status.
    connect(pane_, &CardSearchPane::hitActivated, this, [this](int index) {
        if (index < 0 || size_t(index) >= hits_.size()) return;
        const CardHit& hit = hits_[size_t(index)];
        if (hit.entry)
            showMoment(*hit.entry, hit.timeMs);
        else
            say("SearchCardNoEntry", "No recording covers that moment.");
    });
    connect(timeline_, &CoverageTimelineView::placeClicked, this,
            [this](TimelineRow row, qint64 timeMs) { placeClicked(row, timeMs); });
    // Switching to the timeline tab starts a read only when no card has been read yet and no read
    // is running.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab == 1 && !card_ && !reading()) startReading(AfterReading::ShowTimeline);
    });
    // A newly opened card makes the old reading useless; it is re-read at once only when the
    // timeline tab is the one showing, otherwise on the next showTimeline or tab switch.
    connect(&frame_, &CMainFrame::cardOpened, this, [this] {
        forgetCard();
        if (isVisible() && tabs_->currentIndex() == 1) startReading(AfterReading::ShowTimeline);
    });
    connect(&frame_, &CMainFrame::catalogueCleared, this, &CardSearchDock::forgetCard);
    cursorTimer_ = new QTimer(this);
    cursorTimer_->setInterval(200);
    // Every 200 ms, while the timeline tab is visible, the timeline's cursor follows shownMoment,
    // which is empty when no recording or log record is shown.
    connect(cursorTimer_, &QTimer::timeout, this, [this] {
        if (isVisible() && tabs_->currentIndex() == 1) timeline_->setCursor(shownMoment());
    });
    // The cursor poll runs only while the dock is visible.
    connect(this, &QDockWidget::visibilityChanged, cursorTimer_, [this](bool visible) {
        if (visible)
            cursorTimer_->start();
        else
            cursorTimer_->stop();
    });

    searchAction_ = new QAction(windowTitle(), this);
    searchAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(searchAction_, &QAction::triggered, this, &CardSearchDock::showSearch);
    timelineAction_ = new QAction(
        QString::fromStdString(texts.text("GUI", "CoverageTimelineMenu", "Coverage Timeline")),
        this);
    timelineAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    connect(timelineAction_, &QAction::triggered, this, &CardSearchDock::showTimeline);
    // The actions go into the menu whose text is exactly "&View". They are also added to the frame
    // itself, so Ctrl+F and Ctrl+T stay active even when no menu matches.
    for (QAction* top : frame_.menuBar()->actions())
        if (top->menu() && top->text() == QStringLiteral("&View")) {
            top->menu()->addSeparator();
            top->menu()->addAction(searchAction_);
            top->menu()->addAction(timelineAction_);
        }
    frame_.addAction(searchAction_);
    frame_.addAction(timelineAction_);
}

// The worker captures this and writes readResult_, so destruction must cancel it and wait for it.
// host_ is always set while the thread is joinable, because startReading creates the host before
// starting the thread.
CardSearchDock::~CardSearchDock() {
    if (reader_.joinable()) {
        host_->requestCancel();
        reader_.join();
    }
}

QWidget* CardSearchDock::buildTimelineTab() {
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    timeline_ = new CoverageTimelineView(tab);
    timeline_->setProperty("drivlookOwnKeys", true);
    // The stretch factor of 1 gives the timeline all spare height; the legend keeps only its own.
    layout->addWidget(timeline_, 1);
    auto* legend = new QLabel(legendHtml(), tab);
    legend->setTextFormat(Qt::RichText);
    layout->addWidget(legend);
    return tab;
}

// Below the main panel the dock takes height the panel cannot spare in a low window: there
// it opens as a window of its own over the main one, and docked in a window tall enough.
// Once shown it stays where the user puts it.
void CardSearchDock::placeForRoom() {
    if (isVisible()) return;
    QWidget* panel = frame_.centralWidget();
    // Example: a frame 800 high with a 650-high panel gives chrome 150. A minimum height of 600
    // leaves the panel needing 450, and 650 - 320 = 330 < 450, so the dock floats.
    const int chrome = frame_.height() - panel->height();  // menus, tool bar, status bar
    const int panelNeeds = std::max(0, frame_.minimumHeight() - chrome);
    const bool fits = panel->height() - kDockedHeight >= panelNeeds;
    setFloating(!fits);
    if (fits) {
        show();
        frame_.resizeDocks({this}, {kDockedHeight}, Qt::Vertical);
        return;
    }
    const QRect window = frame_.geometry();
    // The floating size is 900 by 460, narrowed to the window width minus 40 when the window is
    // narrower. It is centred horizontally, with its bottom 40 above the window's bottom, but
    // never above the window's top.
    resize(std::min(window.width() - 40, kFloatingWidth), kFloatingHeight);
    move(window.left() + (window.width() - width()) / 2,
         window.top() + std::max(0, window.height() - height() - 40));
}

void CardSearchDock::showSearch() {
    placeForRoom();
    show();
    raise();
    tabs_->setCurrentIndex(0);
    pane_->searchButton()->setFocus();
}

void CardSearchDock::showTimeline() {
    placeForRoom();
    show();
    raise();
    tabs_->setCurrentIndex(1);
    if (!card_ && !reading()) startReading(AfterReading::ShowTimeline);
    timeline_->setFocus();
}

void CardSearchDock::say(const char* key, const char* fallback) {
    QString text = QString::fromStdString(frame_.context().texts.text("Message", key, fallback));
    pane_->setStatus(text);
    frame_.statusBar()->showMessage(text);
}

void CardSearchDock::search() {
    if (pane_->criteria().empty()) {
        say("SearchCardNoCriteria", "Choose what to search for.");
        return;
    }
    startReading(AfterReading::Search);
}

void CardSearchDock::startReading(AfterReading then) {
    // A second request while a read runs is dropped; its AfterReading is not remembered.
    if (reading()) return;
    if (frame_.cardFolder().empty()) {
        say("SearchCardNoCard", "Open a card first.");
        return;
    }
    afterReading_ = then;
    const AppContext& context = frame_.context();
    CardTelemetryOptions options;
    options.mapType = context.settings.mapType;
    // Without a settings folder no cache folder is set.
    if (!context.settings.settingsFolder().empty())
        options.cacheFolder = TelemetryCache::folderIn(context.settings.settingsFolder());
    // A fresh host is made for each read. The workerFinished connection is queued, so
    // finishReading runs on the window thread after the worker reports.
    host_ = std::make_unique<DialogWorkerHost>();
    connect(host_.get(), &DialogWorkerHost::progressRange, pane_,
            &CardSearchPane::setProgressRange);
    connect(host_.get(), &DialogWorkerHost::progressPos, pane_, &CardSearchPane::setProgress);
    connect(host_.get(), &DialogWorkerHost::workerFinished, this, &CardSearchDock::finishReading,
            Qt::QueuedConnection);
    pane_->setReading(true);
    // Cleared before the thread starts, so an earlier result cannot be taken for this read.
    readResult_.reset();
    std::string root = frame_.cardFolder();
    // The folder and options are copied into the lambda rather than read from the frame on the
    // worker.
    reader_ = std::thread([this, root, options, host = host_.get()] {
        readResult_ = CardTelemetry::read(root, options, *host);
        host->finished(readResult_ ? kReadDone : kReadCancelled);
    });
    // Records which folder card_ will have been read from.
    cardRoot_ = root;
}

void CardSearchDock::stopReading() {
    // This only requests cancellation; the thread is joined later, in finishReading or in the
    // destructor.
    if (host_) host_->requestCancel();
}

void CardSearchDock::finishReading(int code) {
    // Joining here is what makes reading() false again, which lets the next startReading proceed.
    if (reader_.joinable()) reader_.join();
    pane_->setReading(false);
    if (code != kReadDone || !readResult_) {
        say("SearchCardCancelled", "The search was cancelled.");
        return;
    }
    // The result moves into a shared const object, and readResult_ is emptied for the next read.
    card_ = std::make_shared<const CardTelemetry>(std::move(*readResult_));
    readResult_.reset();
    refreshTimeline();
    // A search uses the pane's criteria as they are now, when the read finishes. A read started
    // for the timeline shows no hits and clears the pane's status.
    if (afterReading_ == AfterReading::Search) {
        hits_ = searchCard(*card_, pane_->criteria());
        showHits();
    } else {
        pane_->setStatus({});
    }
    emit cardRead();
}

void CardSearchDock::forgetCard() {
    // A running read is cancelled without waiting for it.
    stopReading();
    card_.reset();
    hits_.clear();
    pane_->clearHits();
    pane_->saveButton()->setEnabled(false);
    timeline_->clear();
}

void CardSearchDock::showHits() {
    pane_->showHits(hits_);
    std::vector<int64_t> marks;
    // Each hit's time becomes a mark on the timeline; Save is enabled only when there is at least
    // one hit.
    for (const CardHit& hit : hits_)
        marks.push_back(hit.timeMs);
    timeline_->setMarks(std::move(marks));
    pane_->saveButton()->setEnabled(!hits_.empty());
}

void CardSearchDock::refreshTimeline() {
    const LanguageTable& texts = frame_.context().texts;
    // Row titles follow TimelineRow order. The names list has one relative path per source, in
    // card_->sources() order, the same order placeClicked indexes with a segment's source.
    std::array<QString, kTimelineRowCount> titles;
    for (int r = 0; r < kTimelineRowCount; ++r)
        titles[size_t(r)] = QString::fromStdString(timelineRowTitle(TimelineRow(r), texts));
    std::vector<QString> names;
    for (const SourceTelemetry& source : card_->sources())
        names.push_back(QString::fromStdString(source.file.relativePath));
    timeline_->setTimeline(buildTimeline(*card_), titles, std::move(names));
}

void CardSearchDock::placeClicked(TimelineRow row, int64_t timeMs) {
    if (!card_) return;
    std::optional<CoveringEntry> entry;
    // On a camera row, the segment under the click picks the exact source unless it has none or is
    // damaged. Otherwise, or when that finds no entry, any entry covering the moment is used.
    if (row == TimelineRow::Front || row == TimelineRow::Interior || row == TimelineRow::Rear) {
        std::optional<TimelineSegment> segment = segmentAt(timeline_->timeline(), row, timeMs);
        if (segment && segment->source >= 0 && segment->state != SourceState::Damaged)
            entry = card_->entryOf(card_->sources()[size_t(segment->source)]);
    }
    if (!entry) entry = card_->entryAt(timeMs);
    if (!entry) {
        say("SearchCardNothingThere", "Nothing was recorded at that moment.");
        return;
    }
    showMoment(*entry, timeMs);
}

bool CardSearchDock::showingRecordingOf(const CoveringEntry& entry, int64_t timeMs) {
    // Only video counts. An event entry must match an Event load and any other entry a Normal
    // load, and the moment must lie within the current drive's begin and end, both inclusive.
    if (entry.kind != SourceKind::Video) return false;
    PlaybackSession& session = frame_.session();
    LoadedKind wanted = entry.event ? LoadedKind::Event : LoadedKind::Normal;
    const CDriveRecInfo* drive = session.drives().currentDrive();
    return session.drives().loadedKind() == wanted && drive && drive->beginMs() <= timeMs &&
           timeMs <= drive->endMs();
}

bool CardSearchDock::showMoment(const CoveringEntry& entry, int64_t timeMs) {
    // Moving about in the recording already shown needs no loading.
    if (showingRecordingOf(entry, timeMs)) {
        jumpTo(timeMs);
        return true;
    }
    // Otherwise the covering entry must be found in the catalogue lists and loaded as its tab's
    // single row; if loadRows fails, the position is left untouched.
    std::optional<EntryRow> row = catalogueRowOf(frame_.catalogue().lists(), entry);
    if (!row) {
        say("SearchCardNotListed", "The file list does not hold the recording of that moment.");
        return false;
    }
    if (!frame_.commands().loadRows(row->tab, {row->row})) return false;
    jumpTo(timeMs);
    return true;
}

void CardSearchDock::jumpTo(int64_t timeMs) {
    PlaybackSession& session = frame_.session();
    // A loaded log has no seek. Across flows in order, the first record whose secondOf is not
    // below the moment's is selected; if none qualifies, the selection stays as it was.
    if (session.drives().loadedKind() == LoadedKind::Log) {
        const auto& logs = session.flows().logs();
        for (size_t f = 0; f < logs.size(); ++f) {
            std::span<const LogRecord> records = logs[f]->records();
            for (size_t r = 0; r < records.size(); ++r)
                if (secondOf(records[r].time) >= secondOf(timeMs)) {
                    session.selectLogRecord(int(f), int(r));
                    return;
                }
        }
        return;
    }
    // As the seek bar does: playing goes on from there.
    session.core().seekTo(timeMs);
}

std::optional<int64_t> CardSearchDock::shownMoment() {
    ViewerSession& session = frame_.session().core();
    // Recordings give their play time and a log gives the time of its current record; any other
    // loaded kind gives nothing.
    switch (session.loadedKind()) {
        case LoadedKind::Event:
        case LoadedKind::Normal:
            return session.playTimeMs();
        case LoadedKind::Log:
            if (const LogRecord* record = session.logRecord(session.currentLogRecord()))
                return record->time;
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

void CardSearchDock::saveHits() {
    // Nothing is asked when there are no hits, and a cancelled dialog stops quietly.
    if (hits_.empty()) return;
    const std::optional<std::string> path = frame_.prompts().chooseFile(
        FileChoice::Save, TextRef{"GUI", "SearchCardSaveCsv", "Save CSV..."},
        joinPath(documentsFolder(), "moments.csv"), "CSV (*.csv)");
    if (!path) return;
    // On success the path appears in the status bar; on failure an error prompt shows the message
    // text followed by the path.
    if (saveHitsCsv(*path, hits_)) {
        frame_.statusBar()->showMessage(QString::fromStdString(*path));
        return;
    }
    std::string text = frame_.context().texts.text("Message", "SearchCardCsvFailed",
                                                   "The hits could not be saved to");
    frame_.prompts().tell(Tone::Error, windowTitle().toStdString(),
                          PromptText::formatted("SearchCardCsvFailed", text + " " + *path));
}

}  // namespace dl

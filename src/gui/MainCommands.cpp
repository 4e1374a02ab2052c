/*
 * Wires the main window's menu actions and panel buttons to what they do: playback calls, pane
 * layouts, loading list rows into the playback session, the guarded export and device tools, and
 * the help, about, batch export and settings dialogs. Menu actions are looked up by key in the
 * frame's menu and buttons by name in the back panel; either one is skipped without a word when it
 * is not found. Guarded tools first pass checkCommand against the frame's load state, which may
 * ask for a card folder, then call the frame's ToolPort; a false return puts "not available" in
 * the status bar. The gauges, camera grid and skip-parked toggles start from the viewer settings
 * and write every change back to them.
 */
#include "gui/MainCommands.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

#include "catalogue/CardCatalogue.h"
#include "control/CDlgCameraLayout.h"
#include "control/CDlgViewerSetting.h"
#include "control/CGSensorControl.h"
#include "control/CNQButton.h"
#include "control/CPaneLogSearch.h"
#include "control/CWndPanePanel.h"
#include "control/cardsearch/CardSearchPane.h"
#include "control/device/DeviceDialogs.h"
#include "control/export/CDlgBatchExport.h"
#include "gui/AboutText.h"
#include "gui/CMainBackPanel.h"
#include "gui/CMainFrame.h"
#include "gui/CardSearchDock.h"
#include "gui/GuiOptions.h"
#include "gui/MainMenu.h"
#include "gui/PlaybackSession.h"
#include "mapctrl/CMgrMapSync.h"
#include "platform/FileSearch.h"
#include "platform/Trace.h"

namespace dl {

namespace {

// The caption and the no-selection warning of one list kind, used both for the empty-selection
// prompt and for the load status line.
struct LoadTexts {
    TextRef caption;
    TextRef noSelection;
};

LoadTexts loadTexts(FileListKind kind) {
    switch (kind) {
        case FileListKind::Event:
            return {{"GUI", "EventFileLoad", "EVENT File Loading"},
                    {"Message", "NoSelectedEvent", "No Event is selected"}};
        case FileListKind::Normal:
            return {{"GUI", "NormalFileLoad", "NORMAL File Loading"},
                    {"Message", "NoSelectedNormal", "No Normal is selected"}};
        case FileListKind::Memo:
            return {{"GUI", "MemoFileLoad", "MEMO File Loading"},
                    {"Message", "NoSelectedMemo", "No Memo is selected"}};
        case FileListKind::Log:
            return {{"GUI", "LogFileLoadCaption", "LOG File Loading"},
                    {"Message", "NoSelectedLog", "No Log is selected"}};
    }
    // Reached only for a kind outside the four cases; both texts are then left default.
    return {};
}

// Caption of both manual prompts, for a missing file and for no viewer.
const TextRef kHelp{"GUI", "Help", "Help"};

// The tab names of the four lists (section "GUI"), for the status bar.
constexpr const char* kListTexts[] = {"Event", "Normal", "Memo", "Log"};

// The layout buttons from the left, numbered 1.. as the scripted --layout counts them.
constexpr const char* kLayoutButtonNames[kLayoutButtonCount] = {
    "QuadView", "FrontView", "InteriorView", "RearView", "ThumbView"};

// The manual is looked for under the program folder, not under the card folder.
std::string manualPath(const std::string& programFolder) {
    return joinPath(programFolder, "doc/manual.md");
}

// vendorKind 1 picks the first homepage; every other value picks the second.
const char* homepageOf(int vendorKind) {
    return vendorKind == 1 ? "https://www.tarsilon.example/drivlook"
                           : "https://www.driverecorder.example/drivlook";
}

}  // namespace

MainCommands::MainCommands(CMainFrame& frame) : QObject(&frame), frame_(frame) {
    // The frame's menu and back panel must already exist, because every action and button is
    // looked up here, once.
    connectMenu();
    connectButtons();
}

void MainCommands::on(const char* key, void (MainCommands::*handler)()) {
    // Adapts a member-function handler to onKey so plain commands can be named directly.
    onKey(key, [this, handler] { (this->*handler)(); });
}

template <typename F>
void MainCommands::onKey(const char* key, F handler) {
    // A key with no action in the menu gets no connection and raises no error.
    if (QAction* action = frame_.menu().action(key))
        connect(action, &QAction::triggered, this, handler);
}

void MainCommands::connectMenu() {
    CMainBackPanel* panel = frame_.panel();
    on("FileSelectFolder", &MainCommands::selectCardFolder);
    onKey("FileLoadEvent", [this] { loadTicked(FileListKind::Event); });
    onKey("FileLoadNormal", [this] { loadTicked(FileListKind::Normal); });
    onKey("FileLoadMemo", [this] { loadTicked(FileListKind::Memo); });
    onKey("FileLoadLog", [this] { loadTicked(FileListKind::Log); });
    on("FileList", &MainCommands::toggleFileList);
    onKey("FilePrint", [this] { runGuarded(GuardedCommand::Print); });
    on("FileViewerSetting", &MainCommands::showViewerSettings);
    onKey("FileExit", [this] { frame_.close(); });
    onKey("EditSelectAll", [panel] { panel->fileList()->SelectAll(); });
    onKey("EditUnselectAll", [panel] { panel->fileList()->UnselectAll(); });
    for (int channel = 0; channel < 3; ++channel) {
        // Keys ViewLayoutSingle1..3 select channels 0..2.
        std::string key = "ViewLayoutSingle" + std::to_string(channel + 1);
        onKey(key.c_str(), [this, channel] { setLayout(PaneLayoutKind::Single, channel); });
    }
    onKey("ViewLayoutThumb", [this, panel] {
        // The highlighted channel is read when the action fires, not when it is wired.
        setLayout(PaneLayoutKind::Thumbnails, panel->panes()->highlightedChannel());
    });
    onKey("ViewLayoutQuad", [this] { setLayout(PaneLayoutKind::Grid, 0); });
    for (int level = 1; level <= 4; ++level) {
        // Keys ViewGSgraphScale1..4 set zoom levels 1..4 on the sensor graph.
        std::string key = "ViewGSgraphScale" + std::to_string(level);
        onKey(key.c_str(), [panel, level] { panel->graph()->setZoomLevel(level); });
    }
    connectGauges();
    connectCameraGrid();
    on("ViewCameraLayout", &MainCommands::showCameraLayout);
    connectSkipParked();
    onKey("PlayPlay", [this] { frame_.playback().Play(); });
    onKey("PlayFastPlay", [this] { frame_.playback().FastForward(); });
    onKey("PlayNextFrame", [this] { frame_.playback().Next(); });
    onKey("PlayReversePlay", [this] { frame_.playback().Back(); });
    onKey("PlayPreviousFrame", [this] { frame_.playback().Previous(); });
    onKey("PlayFastReverse", [this] { frame_.playback().FastBackward(); });
    onKey("PlayStop", [this] { frame_.playback().Stop(); });
    onKey("VolumeDown", [this] { changeVolume(&PlaybackPort::VolumeDown); });
    onKey("VolumeUp", [this] { changeVolume(&PlaybackPort::VolumeUp); });
    onKey("VolumeMute", [this] { changeVolume(&PlaybackPort::Mute); });
    onKey("ToolSetting", [this] { runGuarded(GuardedCommand::DeviceSetting); });
    onKey("ToolSdInit", [this] {
        // SD initialise skips checkCommand; a false return is reported with its own menu text.
        if (!frame_.tools().SdInitialize())
            notAvailable({"PullDownMenu", "ToolSdInit", "SD Initialize(&S)"});
    });
    onKey("ToolTestCard", [this] {
        // Playback stops before the test card dialog opens.
        frame_.playback().Stop();
        runTestCardDialog(&frame_, frame_.context(), frame_.prompts(), frame_.cardFolder());
    });
    onKey("ToolSaveAvi", [this] { runGuarded(GuardedCommand::SaveAvi); });
    onKey("ToolSaveJpg", [this] { runGuarded(GuardedCommand::SaveJpeg); });
    onKey("ToolConvertKml", [this] { runGuarded(GuardedCommand::ConvertKml); });
    onKey("FileConvertGpx", [this] { runGuarded(GuardedCommand::ConvertGpx); });
    onKey("FileConvertCsv", [this] { runGuarded(GuardedCommand::ConvertCsv); });
    onKey("FileEvidencePack", [this] { runGuarded(GuardedCommand::EvidencePack); });
    onKey("ToolBackup", [this] { runGuarded(GuardedCommand::Backup); });
    on("ToolExportTicked", &MainCommands::exportTicked);
    on("HelpHelp", &MainCommands::openManual);
    on("HelpVersion", &MainCommands::showAbout);
    onKey("HelpHomepage", [this] {
        QDesktopServices::openUrl(QUrl(homepageOf(frame_.context().settings.vendorKind)));
    });
}

// View ▸ Gauges: on and off over the front camera's picture, kept in the viewer settings.
void MainCommands::connectGauges() {
    QAction* gauges = frame_.menu().action("ViewGauges");
    if (!gauges) return;
    ViewerSettings& settings = frame_.context().settings;
    gauges->setCheckable(true);
    // The initial state is set before the toggled handler is connected, so setting it writes
    // nothing back to the settings.
    gauges->setChecked(settings.gauges);
    frame_.panel()->panes()->setGaugesShown(settings.gauges);
    connect(gauges, &QAction::toggled, this, [this](bool shown) {
        frame_.panel()->panes()->setGaugesShown(shown);
        frame_.context().settings.setGauges(shown);
    });
}

// The 2 x 2 grid starts as the viewer settings keep it; every rearrangement is kept there.
void MainCommands::connectCameraGrid() {
    CWndPanePanel* panes = frame_.panel()->panes();
    // The starting grid is applied before the connection exists, so that first application does
    // not run the save handler.
    panes->setCameraGrid(frame_.context().settings.cameraGrid);
    connect(panes, &CWndPanePanel::cameraGridChanged, this,
            [this](const CameraGrid& grid) { frame_.context().settings.setCameraGrid(grid); });
}

void MainCommands::showCameraLayout() {
    CWndPanePanel* panes = frame_.panel()->panes();
    CDlgCameraLayout dialog(frame_.context().texts, panes->cameraGrid(), &frame_);
    // A cancelled dialog leaves the grid as it was.
    if (dialog.exec() != QDialog::Accepted) return;
    panes->setCameraGrid(dialog.grid());
}

// Play ▸ Skip parked stretches: forward play goes through parked stretches fast; kept in
// the viewer settings with its speed.
void MainCommands::connectSkipParked() {
    QAction* skip = frame_.menu().action("PlaySkipParked");
    if (!skip) return;
    skip->setCheckable(true);
    // Checked before the connection, so the initial state does not reach the session.
    skip->setChecked(frame_.context().settings.skipParked);
    connect(skip, &QAction::toggled, this, [this](bool on) {
        ViewerSettings& settings = frame_.context().settings;
        // The stored speed is kept; only the on/off state changes, and the session is told after
        // the setting is stored.
        settings.setSkipParked(on, settings.skipParkedSpeed);
        frame_.session().parkedSkipChanged();
    });
}

void MainCommands::connectButtons() {
    CMainBackPanel* panel = frame_.panel();
    auto bind = [&](const char* name, auto handler) {
        // A button missing from the panel is skipped, as missing menu actions are.
        if (CNQButton* button = panel->button(name))
            connect(button, &CNQButton::clicked, this, handler);
    };
    bind("Play", [this] { frame_.playback().Play(); });
    bind("Pause", [this] { frame_.playback().Pause(); });
    bind("Stop", [this] { frame_.playback().Stop(); });
    bind("BackPlay", [this] { frame_.playback().Back(); });
    bind("PlayFast", [this] { frame_.playback().FastForward(); });
    bind("BackFast", [this] { frame_.playback().FastBackward(); });
    bind("Next", [this] { frame_.playback().Next(); });
    bind("Previous", [this] { frame_.playback().Previous(); });
    bind("VolumeDown", [this] { changeVolume(&PlaybackPort::VolumeDown); });
    bind("VolumeUp", [this] { changeVolume(&PlaybackPort::VolumeUp); });
    bind("Mute", [this] { changeVolume(&PlaybackPort::Mute); });
    for (int number = 1; number <= kLayoutButtonCount; ++number)
        bind(kLayoutButtonNames[number - 1], [this, number] { pressLayoutButton(number); });
    // loadRequested goes through loadTicked and its warning on an empty selection; activated rows
    // go straight to loadRows.
    connect(panel->fileList(), &CWndSearch::loadRequested, this, &MainCommands::loadTicked);
    connect(panel->fileList(), &CWndSearch::rowsActivated, this,
            [this](FileListKind kind, const std::vector<int>& rows) { loadRows(kind, rows); });
    connect(panel->loadedList(), &QListWidget::itemClicked, this,
            [this, panel](QListWidgetItem* item) {
                // The session is given a callback that makes the chosen row the catalogue's
                // current drive.
                frame_.session().loadedEntryChosen(panel->loadedList()->row(item), [this](int row) {
                    frame_.catalogue().SetCurDriveInfo(row);
                });
            });
    connect(panel->logSearch(), &CPaneLogSearch::invalidInput, this, [this] {
        frame_.prompts().tell(Tone::Warning, TextRef{"ToolTip", "SearchLog", "Search Log"},
                              TextRef{"Message", "InvalidInputdata", "Invalid value."});
    });
    connect(panel->logSearch(), &CPaneLogSearch::recordSelected, this,
            [this](int file, int record) { frame_.session().selectLogRecord(file, record); });
    connect(panel->graph(), &CGSensorControl::sampleSelected, this,
            [this](int index) { frame_.session().gotoSample(index); });
    connect(panel->panes(), &CWndPanePanel::stopPlaybackRequested, this,
            [this] { frame_.playback().Stop(); });
    connect(panel->panes(), &CWndPanePanel::thumbnailGridOpened, this,
            [this](int channel) { frame_.session().thumbnailsOpened(channel); });
    connect(panel->panes(), &CWndPanePanel::thumbnailGridClosed, this,
            [this] { frame_.session().thumbnailsClosed(); });
    connect(panel->panes(), &CWndPanePanel::thumbnailChosen, this,
            [this](int64_t timeMs) { frame_.session().core().seekTo(timeMs); });
    connect(panel->panes(), &CWndPanePanel::layoutChanged, this,
            [this](int layout, int) { frame_.session().setLayout(layout); });
    connect(panel->graph(), &CGSensorControl::firstSampleRequested, this,
            [this] { frame_.session().gotoSample(0); });
}

void MainCommands::runGuarded(GuardedCommand command) {
    GuardOutcome outcome = checkCommand(command, frame_.loadState());
    // The folder prompt is offered once; an empty card folder afterwards ends the command, else
    // the guard is checked again against the new load state.
    if (outcome.result == GuardResult::NeedsCard) {
        openCardFolder(frame_.chooseCardFolder());
        if (frame_.cardFolder().empty()) return;
        outcome = checkCommand(command, frame_.loadState());
    }
    if (outcome.result == GuardResult::Refused) {
        frame_.prompts().tell(Tone::Warning, outcome.caption, outcome.message);
        return;
    }
    ToolPort& tools = frame_.tools();
    bool done = false;
    switch (command) {
        case GuardedCommand::SaveJpeg:
            done = tools.SaveJpeg();
            break;
        case GuardedCommand::SaveAvi:
            done = tools.SaveAvi();
            break;
        case GuardedCommand::Print:
            done = tools.Print();
            break;
        case GuardedCommand::Backup:
            done = tools.Backup();
            break;
        case GuardedCommand::ConvertKml:
            done = tools.ConvertKml();
            break;
        case GuardedCommand::DeviceSetting:
            done = tools.DeviceSetting(frame_.cardFolder());
            break;
        case GuardedCommand::ConvertGpx:
            done = tools.ConvertGpx();
            break;
        case GuardedCommand::ConvertCsv:
            done = tools.ConvertCsv();
            break;
        case GuardedCommand::EvidencePack:
            done = tools.EvidencePack();
            break;
    }
    // A false return from the tool becomes a status-bar notice under the guard's caption.
    if (!done) notAvailable(outcome.caption);
}

void MainCommands::notAvailable(const TextRef& what) {
    const LanguageTable& texts = frame_.context().texts;
    QString text = QString::fromStdString(what.in(texts) + " : " +
                                          texts.text("GUI", "NotAvailable", "not available yet"));
    // Removes the '&' accelerator marks of menu texts. Example: "SD Initialize(&S) : not available
    // yet" shows as "SD Initialize(S) : not available yet".
    frame_.statusBar()->showMessage(text.remove('&'));
    DL_TRACE("%s", qPrintable(text));
}

void MainCommands::selectCardFolder() {
    openCardFolder(frame_.chooseCardFolder());
}

void MainCommands::openCardFolder(const std::string& folder) {
    // An empty folder means the chooser was cancelled; playback is stopped before another card is
    // opened.
    if (folder.empty()) return;
    frame_.playback().Stop();
    frame_.openCard(folder);
}

void MainCommands::loadTicked(FileListKind kind) {
    CWndSearch* list = frame_.panel()->fileList();
    // rowsToLoad decides which rows of that list count; none gives the kind's warning instead of a
    // load.
    const std::vector<int> rows = list->rowsToLoad(kind);
    if (rows.empty()) {
        LoadTexts texts = loadTexts(kind);
        frame_.prompts().tell(Tone::Warning, texts.caption, texts.noSelection);
        return;
    }
    loadRows(kind, rows);
}

bool MainCommands::loadRows(FileListKind kind, const std::vector<int>& rows) {
    PlaybackSession& session = frame_.session();
    CardCatalogue& catalogue = frame_.catalogue();
    // The session loads the given rows of the catalogue's lists and reports Loaded, Cancelled or
    // another result.
    const LoadResult result = session.load(kind, catalogue.lists(), rows);
    const LanguageTable& texts = frame_.context().texts;
    const QString caption = QString::fromStdString(loadTexts(kind).caption.in(texts));
    if (result != LoadResult::Loaded) {
        frame_.showStatus(
            caption + " : " +
            QString::fromStdString(result == LoadResult::Cancelled
                                       ? texts.text("GUI", "StatusCancelled", "cancelled")
                                       : texts.text("GUI", "StatusFailed", "failed")));
        return false;
    }
    frame_.showStatus(
        QString::fromStdString(texts.text("GUI", "StatusLoaded", "Loaded")) +
        QString(" %1 : ").arg(frame_.panel()->loadedList()->count()) +
        QString::fromStdString(texts.text("GUI", kListTexts[int(kind)], kListTexts[int(kind)])));
    // What was loaded has the keyboard now: a double-click or Enter left the focus in the
    // list, where the next Enter would load again.
    frame_.panel()->panes()->setFocus(Qt::OtherFocusReason);
    // Emitted only after a successful load.
    emit frame_.contentLoaded();
    return true;
}

void MainCommands::changeVolume(void (PlaybackPort::*change)()) {
    (frame_.playback().*change)();
    PlaybackSession& session = frame_.session();
    frame_.showVolume(session.volume(), PlaybackSession::kVolumeSteps, session.muted());
}

void MainCommands::playPause() {
    PlaybackPort& play = frame_.playback();
    // Stopped starts play; any other state calls Pause.
    if (play.playState() == PlayState::Stopped)
        play.Play();
    else
        play.Pause();
}

void MainCommands::enlargeHighlighted() {
    CWndPanePanel* panes = frame_.panel()->panes();
    // Toggles between one camera and the grid: from Single it returns to the grid at channel 0;
    // from any other layout it enlarges the highlighted channel.
    if (panes->layout() == PaneLayoutKind::Single)
        setLayout(PaneLayoutKind::Grid, 0);
    else
        setLayout(PaneLayoutKind::Single, panes->highlightedChannel());
}

void MainCommands::setLayout(PaneLayoutKind layout, int channel) {
    frame_.panel()->panes()->SetLayout(layout, channel);
}

void MainCommands::pressLayoutButton(int number) {
    // 1 is the grid, 2..4 are single channels 0..2 and 5 is thumbnails of the highlighted channel;
    // other numbers do nothing.
    switch (number) {
        case 1:
            setLayout(PaneLayoutKind::Grid, 0);
            break;
        case 2:
        case 3:
        case 4:
            setLayout(PaneLayoutKind::Single, number - 2);
            break;
        case 5:
            setLayout(PaneLayoutKind::Thumbnails, frame_.panel()->panes()->highlightedChannel());
            break;
    }
}

void MainCommands::toggleFileList() {
    CMainBackPanel* panel = frame_.panel();
    panel->showFileList(!panel->fileListShown());
}

void MainCommands::openManual() {
    DL_TRACE("Help");
    const std::string manual = manualPath(frame_.context().programFolder);
    const QString shown = QString::fromStdString(manual);
    const LanguageTable& texts = frame_.context().texts;
    // A missing manual gives an error prompt holding the path that was looked for.
    if (!isRegularFile(manual)) {
        frame_.prompts().tell(
            Tone::Error, kHelp,
            PromptText::formatted("ManualMissing", texts.text("Message", "ManualMissing",
                                                              "The user manual is missing:") +
                                                       "\n" + manual));
        return;
    }
    // When the desktop opens the file, the status bar shows its path and no prompt appears.
    if (openUrl(QUrl::fromLocalFile(shown))) {
        frame_.showStatus(
            QString::fromStdString(texts.text("GUI", "StatusManualOpened", "Manual opened:")) +
            " " + shown);
        return;
    }
    // The desktop has no program for it: say where the manual is so it can be opened by hand.
    frame_.prompts().tell(
        Tone::Warning, kHelp,
        PromptText::formatted("ManualNoViewer",
                              texts.text("Message", "ManualNoViewer",
                                         "No program on this desktop opens the user manual. "
                                         "It is here:") +
                                  "\n" + manual));
}

void MainCommands::showAbout() {
    AppContext& context = frame_.context();
    AboutText about = aboutText(context.texts, context.settings, frame_.cardFolder(),
                                QApplication::applicationVersion().toStdString());
    // The dialog lives on the stack; the layout, labels and buttons are parented to it and go with
    // it when exec returns.
    QDialog box(&frame_);
    box.setObjectName("aboutBox");
    box.setWindowTitle(QString::fromStdString(about.caption));
    auto* layout = new QVBoxLayout(&box);
    auto* title = new QLabel("Drivlook", &box);
    title->setFont(frame_.fonts().heading);
    layout->addWidget(title);
    for (const auto* line : {&about.recorderLine, &about.viewerLine, &about.notice})
        layout->addWidget(new QLabel(QString::fromStdString(*line), &box));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    buttons->button(QDialogButtonBox::Ok)->setText(QString::fromStdString(about.okText));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    box.exec();
}

void MainCommands::exportTicked() {
    std::vector<BatchEntry> entries;
    // Ticked Event rows are gathered first, then Normal rows; ticks in the Memo and Log lists are
    // not exported.
    for (FileListKind list : {FileListKind::Event, FileListKind::Normal})
        for (int row : frame_.panel()->fileList()->checkedRows(list))
            entries.push_back({list, row});
    const TextRef caption{"PullDownMenu", "ToolExportTicked", "Export Ticked..."};
    if (entries.empty()) {
        frame_.prompts().tell(Tone::Information, caption,
                              TextRef{"Message", "ExportTickedNone",
                                      "Tick the event or normal entries to export in the file "
                                      "list first."});
        return;
    }
    CDlgBatchExport dialog(frame_.context(), frame_.cardFolder(), std::move(entries),
                           frame_.prompts(), &frame_);
    dialog.exec();
}

void MainCommands::showViewerSettings() {
    AppContext& context = frame_.context();
    // The offline map file is copied before the dialog so a change can be detected afterwards.
    const std::string offlineMap = context.settings.offlineMapFile;
    CDlgViewerSetting dialog(context.texts, context.settings, frame_.prompts(), &frame_);
    if (dialog.exec() == QDialog::Accepted) {
        // setChecked emits toggled only when the state changes, which runs connectSkipParked's
        // handler and tells the session.
        if (QAction* skip = frame_.menu().action("PlaySkipParked"))
            skip->setChecked(context.settings.skipParked);
        if (frame_.cardSearch())
            frame_.cardSearch()->pane()->setSpeedUnit(context.settings.display.speedUnit);
        frame_.session().settingsChanged();
    }
    // This check sits outside the accepted branch, so the map is reloaded whenever the setting
    // differs from what it was before the dialog.
    if (frame_.mapSync() && context.settings.offlineMapFile != offlineMap)
        frame_.mapSync()->SetOfflineMap(context.settings.offlineMapFile);
}

}  // namespace dl

/*
 * Main window that builds the back panel, card catalogue, playback session, menu, commands, docks
 * and status bar, and wires them together through callbacks. It polls the mount table on a timer;
 * when the open card's mount or folder disappears, it asks running work to stop and retries until
 * nothing runs, then stops playback and clears the catalogue. An application-wide event filter
 * sends Space, Left, Right, F11 and Ctrl+L to the commands and the playback port unless a
 * text-taking widget has focus. The same filter re-activates the window when a modal dialog hides.
 * Playback, block devices and tools can be swapped through setters, and passing null falls back to
 * the session, the system devices or a null tool set.
 */
#include "gui/CMainFrame.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTextEdit>

#include "catalogue/CardCatalogue.h"
#include "codec/qt/QtAudioSink.h"
#include "control/CDlgWorkerProgress.h"
#include "control/CGSensorControl.h"
#include "control/CPaneLogInfo.h"
#include "control/CPaneLogSearch.h"
#include "control/CPaneVideo.h"
#include "control/CWndPanePanel.h"
#include "control/CWndPlayTimePanel.h"
#include "control/CWndSearch.h"
#include "control/WindowPrompts.h"
#include "control/export/DialogWorker.h"
#include "gui/CMainBackPanel.h"
#include "gui/CardSearchDock.h"
#include "gui/GuiCatalogueView.h"
#include "gui/GuiLoadingUi.h"
#include "gui/LibraryDock.h"
#include "gui/MainCommands.h"
#include "gui/MainMenu.h"
#include "gui/MainToolBar.h"
#include "gui/PlaybackSession.h"
#include "gui/RedactionUi.h"
#include "gui/ViewerMapHost.h"
#include "mapcore/MapPageFiles.h"
#include "mapctrl/CMgrMapSync.h"
#include "mapctrl/CNQHtmlView.h"
#include "platform/FileSearch.h"
#include "platform/ProfileFile.h"
#include "platform/Sha256.h"
#include "platform/Trace.h"

namespace dl {

namespace {

// The mount table is read every 1.5 seconds.
constexpr int kMountPollMs = 1500;
// While work is still running after a removal, the check is retried this often, on top of the
// regular poll.
constexpr int kRemovalRetryMs = 200;
constexpr const char* kWindowSection = "Window";
constexpr int kStatusShownMs = 10000;

// Fields that take typed text keep the playback keys while they have the focus (other
// widgets say so with the property "drivlookOwnKeys"); everywhere else in the window Space
// plays and pauses and Left and Right step, the lists included.
bool keepsPlaybackKeys(QWidget* focus) {
    // Only an editable combo box takes the keys; a plain combo box leaves Space and the arrows to
    // playback.
    if (auto* combo = qobject_cast<QComboBox*>(focus)) return combo->isEditable();
    return qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus) ||
           qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus) ||
           (focus && focus->property("drivlookOwnKeys").toBool());
}

// Returns the first local URL that is a folder, skipping remote URLs and plain files; returns
// nothing when no URL qualifies.
std::optional<std::string> droppedFolder(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) return std::nullopt;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile()) continue;
        std::string path = url.toLocalFile().toStdString();
        if (isFolder(path)) return path;
    }
    return std::nullopt;
}

}  // namespace

CMainFrame::CMainFrame(AppContext& context, SkinDescription skin, AppFonts fonts, QWidget* parent)
    : QMainWindow(parent), context_(context), skin_(std::move(skin)), fonts_(std::move(fonts)) {
    setObjectName("mainFrame");
    // boxes_ must exist before prompts_, which keeps a reference to it. The panel must exist
    // before the session, and the system devices before the catalogue view and the catalogue.
    boxes_ = std::make_unique<WindowPrompts>(this, context_.texts);
    prompts_ = std::make_unique<FramePrompts>(context_.texts, *boxes_, [this](const QString& line) {
        // Workers tell too: the bar is the window's.
        QMetaObject::invokeMethod(this, [this, line] { showStatus(line); });
    });
    panel_ = new CMainBackPanel(context_, skin_, fonts_, this);
    setCentralWidget(panel_);
    panel_->playTime()->setDayNameSource(
        [this](int day) { return GetDayName(day, context_.texts); });
    systemDevices_ = std::make_unique<SystemBlockDevices>();
    catalogueUi_ = std::make_unique<GuiCatalogueView>(*this, *systemDevices_);
    catalogue_ = std::make_unique<CardCatalogue>(context_.texts, *catalogueUi_, *prompts_,
                                                 *systemDevices_, context_.loadedKind);
    loadingUi_ = std::make_unique<GuiLoadingUi>(*this);
    session_ = std::make_unique<PlaybackSession>(*panel_, context_, *prompts_, *loadingUi_);
    // Playback starts out as the built-in session until setPlayback hands in another port.
    playback_ = session_.get();
    catalogue_->setLoadedContent(&session_->core());
    backupCheck_ = std::make_unique<OpenedBackupCheck>(
        [this](const std::string& folder, const ManifestCheck& check) {
            showBackupCheck(folder, check);
        });
    menu_ = std::make_unique<MainMenu>(menuBar(), context_.texts);
    commands_ = std::make_unique<MainCommands>(*this);
    redaction_ = std::make_unique<RedactionUi>(*this);
    session_->onCurrentDriveChanged = [this] { redaction_->currentDriveChanged(); };
    addMainToolBar(*this, *menu_, context_.texts);
    cardSearch_ = new CardSearchDock(*this);
    addDockWidget(Qt::BottomDockWidgetArea, cardSearch_);
    cardSearch_->hide();
    library_ = new LibraryDock(*this);
    addDockWidget(Qt::BottomDockWidgetArea, library_);
    library_->hide();
    MainMenu::giveMissingMnemonics(menuBar());
    buildStatusBar();
    setAcceptDrops(true);
    setMinimumSize(skin_.minWidth, skin_.minHeight);
    restoreWindowPlacement();
    updateTitle();
    // The filter sees the events of every object in the application, not only this window's; the
    // destructor removes it.
    qApp->installEventFilter(this);

    mountSource_ = [] { return readMountTable(); };
    connect(&mountTimer_, &QTimer::timeout, this, &CMainFrame::checkMountTable);
    // The first check runs at once; the timer repeats it afterwards.
    checkMountTable();
    mountTimer_.start(kMountPollMs);
}

CMainFrame::~CMainFrame() {
    // The filter is removed first so that no event reaches a window being torn down. The callback
    // is cleared because it captures this, and the redaction UI is destroyed here, ahead of the
    // members destroyed after the body.
    qApp->removeEventFilter(this);
    backupCheck_->stop();
    session_->onCurrentDriveChanged = nullptr;
    redaction_.reset();
}

void CMainFrame::buildStatusBar() {
    statusBar()->setSizeGripEnabled(true);
    // Without an audio device recordings play silently: the window says so once, for good.
    soundNotice_ = new QLabel(
        QString::fromStdString(context_.texts.text(
            "Message", "NoSoundDevice", "No sound device: recordings play without sound.")),
        this);
    soundNotice_->setObjectName("soundNotice");
    // The notice shows only when no audio output exists, and nothing hides it again later.
    soundNotice_->setVisible(!systemAudioOutputAvailable());
    statusBar()->addPermanentWidget(soundNotice_);
    volumeLevel_ = new QLabel(this);
    volumeLevel_->setObjectName("volumeLevel");
    statusBar()->addPermanentWidget(volumeLevel_);
    showVolume(1, 1, false);
}

void CMainFrame::showStatus(const QString& text) {
    // Every '&' is stripped so that mnemonic markers from the texts do not appear in the bar; the
    // message clears after 10 seconds.
    statusBar()->showMessage(QString(text).remove('&'), kStatusShownMs);
}

// Uses integer percent: level 3 of 8 steps shows 37%, and 0 steps shows 0% instead of dividing by
// zero. The initial call with 1 of 1 shows 100%.
void CMainFrame::showVolume(int level, int steps, bool muted) {
    const QString name = QString::fromStdString(context_.texts.text("GUI", "Volume", "Volume"));
    volumeLevel_->setText(
        muted ? name + ": " + QString::fromStdString(context_.texts.text("ToolTip", "Mute", "Mute"))
              : QString("%1 %2%").arg(name).arg(steps > 0 ? level * 100 / steps : 0));
}

void CMainFrame::setPlayback(PlaybackPort* playback) {
    playback_ = playback ? playback : session_.get();
}
// All loaded content is destroyed first. Then the catalogue view and catalogue are rebuilt on the
// chosen devices and linked back to the session's content.
void CMainFrame::setBlockDevices(const BlockDevices* devices) {
    const BlockDevices& used = devices ? *devices : *systemDevices_;
    session_->core().destroyAll();
    catalogueUi_ = std::make_unique<GuiCatalogueView>(*this, used);
    catalogue_ = std::make_unique<CardCatalogue>(context_.texts, *catalogueUi_, *prompts_, used,
                                                 context_.loadedKind);
    catalogue_->setLoadedContent(&session_->core());
}
void CMainFrame::setTools(ToolPort* tools) {
    tools_ = tools ? tools : &nullTools_;
}

void CMainFrame::updateTitle() {
    QString title = QString::fromStdString("Drivlook - " + context_.settings.shownModelName);
    if (!cardFolder_.empty()) title += " - " + QString::fromStdString(cardFolder_);
    setWindowTitle(title);
}

// The dialog starts at the saved card folder; a cancelled choice yields an empty string, which
// openCard ignores.
std::string CMainFrame::chooseCardFolder() {
    return prompts_
        ->chooseFolder(TextRef{"GUI", "SelectSDFolder", "Select SD Card Drive or Backup folder"},
                       context_.settings.cardFolder)
        .value_or(std::string());
}

void CMainFrame::openCard(const std::string& folder) {
    if (folder.empty()) return;
    catalogue_->setDamagedFiles(damagedFilesOf(context_.settings));
    catalogue_->openCard(folder, true);
    // The folder is read back from the catalogue after opening, and it is saved to the settings
    // only when it is non-empty.
    cardFolder_ = catalogue_->GetCardFolder();
    if (!cardFolder_.empty()) context_.settings.setCardFolder(cardFolder_);
    updateTitle();
    // cardStatus_ keeps the card's line so that showBackupCheck can append the check's outcome to
    // it later.
    cardStatus_ = cardFolder_;
    std::string damaged = damagedFilesText(catalogue_->damagedFiles(), cardFolder_, context_.texts);
    if (!damaged.empty()) cardStatus_ += "  |  " + damaged;
    // A backup is checked against its manifest while the viewer is used.
    std::string checking;
    if (!cardFolder_.empty() && hasBackupManifest(cardFolder_)) {
        backupCheck_->start(cardFolder_);
        checking = "  |  " + context_.texts.text("Message", "BackupChecking",
                                                 "Checking the backup against its manifest...");
    } else {
        backupCheck_->stop();
    }
    statusBar()->showMessage(QString::fromStdString(cardStatus_ + checking));
    // The status bar has room for a few names only: the whole list is told.
    if (!damaged.empty())
        prompts_->target().tell(
            Tone::Information, kAppTitle,
            PromptText::formatted(
                "DamagedFiles",
                damagedFilesMessage(catalogue_->damagedFiles(), cardFolder_, context_.texts)));
    if (!cardFolder_.empty()) emit cardOpened(QString::fromStdString(cardFolder_));
}

void CMainFrame::showBackupCheck(const std::string& folder, const ManifestCheck& check) {
    // A result for any folder other than the open card is dropped, for example when the card
    // changed while the check ran.
    if (folder != cardFolder_) return;
    std::string text = manifestCheckText(check, context_.texts);
    cardStatus_ += "  |  " + text;
    statusBar()->showMessage(QString::fromStdString(cardStatus_));
    if (!check.intact())
        // The status bar keeps the card's line, which names the check's outcome already.
        prompts_->target().tell(Tone::Warning, kAppTitle,
                                PromptText::formatted("BackupCheckFailed", folder + "\n" + text));
}

void CMainFrame::ClearCatalogue() {
    catalogue_->ClearCatalogue();
}

void CMainFrame::clearViews() {
    panel_->fileList()->clearAll();
    panel_->loadedList()->clear();
    // The layout is reset to the grid on the panel's current channel.
    panel_->panes()->SetLayout(PaneLayoutKind::Grid, panel_->panes()->channel());
    panel_->panes()->blankAll();
    panel_->panes()->setDrivesLoaded(false);
    panel_->panes()->setMemosLoaded(false);
    panel_->graph()->clear();
    panel_->logSearch()->clearResults();
    panel_->logInfo()->ShowPosition(PositionInfo{});
    panel_->playTime()->setPlayTime(currentLocalTime());
    context_.loadedKind = LoadedKind::None;
    emit catalogueCleared();
}

bool CMainFrame::startMapView() {
    const int mapType = context_.settings.mapType;
    const bool pageType =
        mapType == kMapTypeGoogle || mapType == kMapTypeNaver || mapType == kMapTypeOpenStreetMap;
    // Runs only once, and only for the three page-based map types; otherwise returns false. Only
    // the first missing map file is named in the message.
    if (mapSync_ || !pageType) return false;
    std::vector<std::string> missing = missingMapFiles(context_.programFolder, mapType);
    if (!missing.empty())
        prompts_->tell(
            Tone::Error, "Drivlook",
            PromptText::formatted("MapFileMissing", context_.texts.text("Message", "MapFileMissing",
                                                                        "Map file missing") +
                                                        " : " + missing.front()));
    mapView_ = new CNQHtmlView;
    mapView_->setObjectName("mapView");
    panel_->setMapWidget(mapView_);
    mapHost_ = std::make_unique<ViewerMapHost>(*session_);
    MapSyncOptions options;
    options.mapType = mapType;
    options.texts = &context_.texts;
    mapSync_ =
        std::make_unique<CMgrMapSync>(*mapHost_, *mapView_,
                                      loadMapAssets(context_.programFolder, defaultLeafletFolder(),
                                                    context_.settings.offlineMapFile),
                                      options);
    // These callbacks capture this and use mapSync_, which is set just above.
    session_->positions().onMapFollow = [this] { mapSync_->PostMapSyncWorkingMap(); };
    session_->onDriveShown = [this] { mapSync_->RebuildRoute(); };
    // A new page for what is loaded now: its markers, route and arrow, or none at all.
    auto restartMap = [this] {
        mapHost_->rebuildMarkers();
        mapSync_->CheckMapAvailable();
        mapSync_->SetPhase(CMgrMapSync::kPhasePlaceMarkers);
        mapSync_->StartMap();
    };
    connect(this, &CMainFrame::contentLoaded, this, restartMap);
    session_->onContentCleared = restartMap;
    mapSync_->CheckMapAvailable();
    mapSync_->StartMap();
    return true;
}

LoadState CMainFrame::loadState() const {
    LoadState state;
    state.kind = context_.loadedKind.load();
    state.cardOpen = !cardFolder_.empty();
    state.vendorKind = context_.settings.vendorKind;
    state.drivesLoaded = session_->driveCount() > 0;
    // logsLoaded is true as soon as any log has records.
    for (const auto& log : session_->flows().logs())
        state.logsLoaded = state.logsLoaded || !log->records().empty();
    // A preview counts only if one of the first three panes shows a picture while a log is loaded;
    // a memo counts as selected only when the loaded list has a current row.
    for (int channel = 0; channel < 3; ++channel)
        state.previewShown = state.previewShown || panel_->panes()->pane(channel)->hasPicture();
    state.previewShown = state.previewShown && state.kind == LoadedKind::Log;
    state.memoSelected = state.kind == LoadedKind::Memo && panel_->loadedList()->currentRow() >= 0;
    return state;
}

void CMainFrame::setMountSource(std::function<std::vector<MountEntry>()> source) {
    mountSource_ = std::move(source);
    // A fresh removal watch is started for the new source, and the table is read at once.
    removalWatch_ = CardRemovalWatch();
    checkMountTable();
}

bool CMainFrame::workRunning() const {
    // Any open modal widget counts as running work, not only loading.
    return session_->core().loading() || QApplication::activeModalWidget() != nullptr;
}

// Asks every progress dialog, whether top-level or nested, and every dialog worker to cancel. It
// does not wait for them to stop.
void CMainFrame::cancelRunningWork() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* progress = qobject_cast<CDlgWorkerProgress*>(window)) progress->requestCancel();
        for (auto* progress : window->findChildren<CDlgWorkerProgress*>())
            progress->requestCancel();
        for (auto* worker : window->findChildren<DialogWorker*>())
            worker->cancel();
    }
}

void CMainFrame::checkMountTable() {
    if (!mountSource_) return;
    // A table check or a vanished folder only sets removalPending_. The flag survives the retries,
    // so once it is set the card is let go later even if the next table looks normal. The
    // vanished-folder test is skipped while checkDiskRunning_ is nonzero.
    if (removalWatch_.onMountTable(mountSource_(), cardFolder_, checkDiskRunning_ != 0))
        removalPending_ = true;
    // A card folder that vanished without its mount (a backup folder moved or deleted, a
    // network share gone) is a removed card as well.
    if (!cardFolder_.empty() && checkDiskRunning_ == 0 && !isFolder(cardFolder_))
        removalPending_ = true;
    if (!removalPending_) return;
    // Work may still read or fill what is loaded (a load, an export, a backup): it is
    // asked to stop, and the card is let go once nothing runs any more.
    if (workRunning()) {
        cancelRunningWork();
        QTimer::singleShot(kRemovalRetryMs, this, &CMainFrame::checkMountTable);
        return;
    }
    // The flag is cleared before the teardown, and the steps run in order: playback stops before
    // the catalogue is cleared and the folder is forgotten.
    removalPending_ = false;
    backupCheck_->stop();
    playback_->Stop();
    ClearCatalogue();
    catalogue_->forgetCardFolder();
    cardFolder_.clear();
    updateTitle();
    statusBar()->clearMessage();
    prompts_->tell(Tone::Warning, kAppTitle,
                   TextRef{"Message", "MediaRemoved", "Media has been removed."});
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags carrying a local folder are accepted, so the cursor shows a refusal for files.
    if (droppedFolder(event->mimeData())) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    if (auto folder = droppedFolder(event->mimeData())) {
        event->acceptProposedAction();
        commands_->openCardFolder(*folder);
    }
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    // Hide events of any object are passed on, whatever the window's state.
    if (event->type() == QEvent::Hide) reactivateAfterDialog(watched);
    if (event->type() != QEvent::KeyPress || !isActiveWindow())
        return QMainWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // F11 is handled even while a text field has the focus.
    if (keepsPlaybackKeys(QApplication::focusWidget()) && key->key() != Qt::Key_F11)
        return QMainWindow::eventFilter(watched, event);
    // Returning true consumes the key so that the focused widget never sees it.
    if (handleKey(key->key(), key->modifiers())) return true;
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::reactivateAfterDialog(QObject* hidden) {
    // Without a window manager that hands the focus back, the window stayed inactive after
    // a dialog or message box closed, and its shortcuts (Ctrl+O ...) went dead until the
    // menu was used.
    auto* dialog = qobject_cast<QWidget*>(hidden);
    // Reacts only to a modal top-level window other than this one hiding while this window is
    // visible.
    if (!dialog || dialog == this || !dialog->isWindow() || !dialog->isModal() || !isVisible())
        return;
    // The window is activated only when no other modal widget is still open, or when the active
    // one is the dialog now hiding.
    if (!QApplication::activeModalWidget() || QApplication::activeModalWidget() == dialog)
        activateWindow();
}

bool CMainFrame::handleKey(int key, Qt::KeyboardModifiers modifiers) {
    // With Ctrl or Alt held, only L with Ctrl (with or without Alt) is handled. Shift is not
    // checked, so Shift+Space still plays and pauses.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier)) {
        if (key == Qt::Key_L && (modifiers & Qt::ControlModifier)) {
            commands_->loadTicked(panel_->fileList()->currentList());
            return true;
        }
        return false;
    }
    switch (key) {
        case Qt::Key_Space:
            commands_->playPause();
            return true;
        case Qt::Key_Left:
            playback_->Previous();
            return true;
        case Qt::Key_Right:
            playback_->Next();
            return true;
        case Qt::Key_F11:
            commands_->enlargeHighlighted();
            return true;
        default:
            return false;
    }
}

void CMainFrame::restoreWindowPlacement() {
    const std::string& file = context_.settings.settingsFile();
    int width = ProfileFile::readInt(file, kWindowSection, "Width", skin_.windowWidth);
    int height = ProfileFile::readInt(file, kWindowSection, "Height", skin_.windowHeight);
    // The saved size is raised to the skin's minimum if it is smaller.
    resize(std::max(width, skin_.minWidth), std::max(height, skin_.minHeight));
    // A value of -1 means no position was saved. The test point 40 pixels inside the top-left
    // corner must lie on an existing screen.
    int x = ProfileFile::readInt(file, kWindowSection, "X", -1);
    int y = ProfileFile::readInt(file, kWindowSection, "Y", -1);
    // Only a place that lies on a screen of this machine is taken over.
    if (x >= 0 && y >= 0 && QGuiApplication::screenAt(QPoint(x + 40, y + 40))) move(x, y);
    if (ProfileFile::readInt(file, kWindowSection, "Maximized", 0))
        setWindowState(Qt::WindowMaximized);
}

void CMainFrame::saveWindowPlacement() const {
    const ViewerSettings& settings = context_.settings;
    // A maximized window saves its restored size, while the position is taken from pos().
    QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    settings.writeInt(kWindowSection, "X", pos().x());
    settings.writeInt(kWindowSection, "Y", pos().y());
    settings.writeInt(kWindowSection, "Width", normal.width());
    settings.writeInt(kWindowSection, "Height", normal.height());
    settings.writeInt(kWindowSection, "Maximized", isMaximized() ? 1 : 0);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // Polling stops first, then playback stops, then the placement is saved before the close goes
    // on.
    mountTimer_.stop();
    playback_->Stop();
    saveWindowPlacement();
    QMainWindow::closeEvent(event);
}

}  // namespace dl

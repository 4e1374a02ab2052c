#pragma once
// The main window: hosts the skinned main panel and the main menu, owns the card folder
// state, watches for the card being removed, remembers its size and position, and takes
// the keyboard and a dropped card folder.

#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/AppContext.h"
#include "control/SkinDescription.h"
#include "gui/AppFonts.h"
#include "gui/CardRemovalWatch.h"
#include "gui/CommandGuards.h"
#include "gui/FramePrompts.h"
#include "gui/OpenedBackupCheck.h"
#include "gui/PlaybackPort.h"
#include "gui/ToolPort.h"

class QLabel;

namespace dl {

class BlockDevices;
class CMgrMapSync;
class CNQHtmlView;
class ViewerMapHost;
class CMainBackPanel;
class CardCatalogue;
class CardSearchDock;
class LibraryDock;
class GuiCatalogueView;
class GuiLoadingUi;
class MainCommands;
class MainMenu;
class PlaybackSession;
class RedactionUi;

class CMainFrame : public QMainWindow {
    Q_OBJECT
  public:
    CMainFrame(AppContext& context, SkinDescription skin, AppFonts fonts,
               QWidget* parent = nullptr);
    ~CMainFrame() override;

    AppContext& context() { return context_; }
    const SkinDescription& skin() const { return skin_; }
    const AppFonts& fonts() const { return fonts_; }
    CMainBackPanel* panel() const { return panel_; }
    MainMenu& menu() const { return *menu_; }
    MainCommands& commands() const { return *commands_; }

    // How every part of the window tells and asks the user: message boxes and file dialogs,
    // with what was told also in the status bar.
    Prompts& prompts() { return *prompts_; }
    // Replaces the boxes and dialogs (scripted runs, tests; none: the boxes again); the
    // frame does not own them. The status bar still follows.
    void setPrompts(Prompts* prompts) { prompts_->setTarget(prompts); }
    PlaybackPort& playback() { return *playback_; }
    void setPlayback(PlaybackPort* playback);
    ToolPort& tools() { return *tools_; }
    void setTools(ToolPort* tools);

    // Says in the status bar what just happened (opened, loaded, deleted, failed ...).
    void showStatus(const QString& text);
    // The volume level shown in the status bar (0..steps; muted shows "mute").
    void showVolume(int level, int steps, bool muted);
    QLabel* soundNotice() const { return soundNotice_; }
    QLabel* volumeLevel() const { return volumeLevel_; }

    const std::string& cardFolder() const { return cardFolder_; }
    // Opens a card folder (the open-card command after the folder is chosen): the
    // crashed-file check on a removable card, the validation and the scan into the lists.
    void openCard(const std::string& folder);
    // Forgets everything loaded and the lists: lists, loaded entries, panes, graph, log panes.
    void ClearCatalogue();
    // Empties the views the catalogue fills (the catalogue's own clearing calls it).
    void clearViews();

    CardCatalogue& catalogue() { return *catalogue_; }
    // The card-wide search and coverage timeline (a dock, hidden until asked for).
    CardSearchDock* cardSearch() const { return cardSearch_; }
    // The trip library (a dock, hidden until asked for).
    LibraryDock* library() const { return library_; }
    PlaybackSession& session() { return *session_; }
    // The regions to hide over the panes, with their menu commands.
    RedactionUi& redaction() { return *redaction_; }
    // Puts the web map into the map area when the settings choose a map page (MapType 1,
    // 2 or 5) and starts it; false otherwise. The viewer does this once at start-up; a
    // process holds one browser view, so tests without a map leave it out.
    bool startMapView();
    CMgrMapSync* mapSync() const { return mapSync_.get(); }
    CNQHtmlView* mapView() const { return mapView_; }
    // The block devices the catalogue asks whether a card is removable (tests put a fake).
    void setBlockDevices(const BlockDevices* devices);
    LoadState loadState() const;

    int checkDiskRunning() const { return checkDiskRunning_; }
    void setCheckDiskRunning(int running) { checkDiskRunning_ = running; }

    // The mount-table reader behind the card-removal watch (tests put a fake here).
    void setMountSource(std::function<std::vector<MountEntry>()> source);
    // Reads the mount table once and reacts to a removed card: once no work runs on what is
    // loaded (running work is cancelled first), everything loaded is cleared.
    void checkMountTable();

    // Chooses a folder for the open-card command (empty when the user cancels).
    std::string chooseCardFolder();

  signals:
    void cardOpened(const QString& folder);
    void catalogueCleared();
    // Drives were loaded and the first one is current.
    void contentLoaded();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void restoreWindowPlacement();
    void saveWindowPlacement() const;
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);
    void reactivateAfterDialog(QObject* hidden);
    bool workRunning() const;
    void cancelRunningWork();
    void updateTitle();
    void buildStatusBar();
    void showBackupCheck(const std::string& folder, const ManifestCheck& check);

    AppContext& context_;
    SkinDescription skin_;
    AppFonts fonts_;
    CMainBackPanel* panel_ = nullptr;
    std::unique_ptr<MainMenu> menu_;
    std::unique_ptr<MainCommands> commands_;
    std::unique_ptr<Prompts> boxes_;
    std::unique_ptr<FramePrompts> prompts_;
    PlaybackPort* playback_ = nullptr;
    NullTools nullTools_;
    ToolPort* tools_ = &nullTools_;
    std::string cardFolder_;
    std::string cardStatus_;  // the status bar's text of the opened card
    int checkDiskRunning_ = 0;
    std::unique_ptr<BlockDevices> systemDevices_;
    std::unique_ptr<GuiCatalogueView> catalogueUi_;
    std::unique_ptr<CardCatalogue> catalogue_;
    std::unique_ptr<GuiLoadingUi> loadingUi_;
    std::unique_ptr<PlaybackSession> session_;
    std::unique_ptr<ViewerMapHost> mapHost_;
    std::unique_ptr<CMgrMapSync> mapSync_;
    CNQHtmlView* mapView_ = nullptr;
    CardSearchDock* cardSearch_ = nullptr;
    LibraryDock* library_ = nullptr;
    QLabel* soundNotice_ = nullptr;
    QLabel* volumeLevel_ = nullptr;
    std::unique_ptr<OpenedBackupCheck> backupCheck_;
    std::unique_ptr<RedactionUi> redaction_;
    CardRemovalWatch removalWatch_;
    bool removalPending_ = false;  // the card went while work ran
    std::function<std::vector<MountEntry>()> mountSource_;
    QTimer mountTimer_;
};

}  // namespace dl

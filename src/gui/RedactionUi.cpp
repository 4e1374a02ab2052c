/*
 * Connects a RedactionEditor to the main window. The constructor registers the editor with the
 * panes and wires the Redact menu actions to the command methods. currentDriveChanged keeps the
 * editor on the current drive's tracks, opening or closing it. Each command first checks through
 * driveShown that the editor is open, then acts on the editor and mostly ends by reporting any
 * store error and repainting the panes.
 */
#include "gui/RedactionUi.h"

#include <QAction>
#include <QActionGroup>

#include "control/CPaneVideo.h"
#include "control/CWndPanePanel.h"
#include "control/export/CDlgFindRedactions.h"
#include "formats/RecorderTime.h"
#include "gui/CMainBackPanel.h"
#include "gui/CMainFrame.h"
#include "gui/MainMenu.h"
#include "gui/PlaybackSession.h"
#include "platform/FileSearch.h"
#include "platform/UserFolders.h"

namespace dl {

namespace {

const TextRef kCaption{"PullDownMenu", "ToolRedact", "Redact(&R)"};
const char* const kTracksFilter = "Redaction tracks (*.json)";

}  // namespace

std::string redactionStoreFolder(const std::string& settingsFolder) {
    // An empty settings folder gives an empty store folder instead of a relative "redactions".
    return settingsFolder.empty() ? std::string() : joinPath(settingsFolder, "redactions");
}

RedactionUi::RedactionUi(CMainFrame& frame)
    : frame_(frame),
      editor_(std::make_unique<RedactionEditor>(
          redactionStoreFolder(frame.context().settings.settingsFolder()))) {
    // New followed places come from the editor's thread; the panes repaint on this one.
    editor_->changed = [this] { QMetaObject::invokeMethod(this, [this] { repaint(); }); };
    // The panes hold a plain pointer to the editor; the destructor takes it back before the editor
    // is freed.
    frame_.panel()->panes()->setRedaction(editor_.get());
    connectMenu();
}

RedactionUi::~RedactionUi() {
    // Cleared before the reset, so the panes never draw through a freed editor.
    frame_.panel()->panes()->setRedaction(nullptr);
    editor_.reset();
}

void RedactionUi::connectMenu() {
    const MainMenu& menu = frame_.menu();
    QAction* draw = menu.action("RedactDraw");
    draw->setCheckable(true);
    connect(draw, &QAction::toggled, this, &RedactionUi::setDrawing);
    // The group is owned by this object and makes Box and Ellipse exclusive.
    auto* shapes = new QActionGroup(this);
    QAction* box = menu.action("RedactBox");
    QAction* ellipse = menu.action("RedactEllipse");
    for (QAction* shape : {box, ellipse}) {
        shape->setCheckable(true);
        shapes->addAction(shape);
    }
    // setChecked emits toggled, not triggered, so setShape is not called here and the editor keeps
    // its own starting shape until one is picked.
    box->setChecked(true);
    connect(box, &QAction::triggered, this, [this] { setShape(RedactShape::Box); });
    connect(ellipse, &QAction::triggered, this, [this] { setShape(RedactShape::Ellipse); });
    connect(menu.action("RedactEnd"), &QAction::triggered, this, &RedactionUi::endChosenHere);
    connect(menu.action("RedactDelete"), &QAction::triggered, this, &RedactionUi::deleteChosen);
    connect(menu.action("RedactFind"), &QAction::triggered, this, &RedactionUi::findFacesAndPlates);
    connect(menu.action("RedactOpen"), &QAction::triggered, this, &RedactionUi::openTracks);
    connect(menu.action("RedactSave"), &QAction::triggered, this, &RedactionUi::saveTracks);
}

void RedactionUi::currentDriveChanged() {
    // Memos, logs and no content all give no drive, which closes the editor.
    CDriveRecInfo* drive = holdsDrives(frame_.context().loadedKind.load())
                               ? frame_.session().drives().currentDrive()
                               : nullptr;
    if (!drive) {
        editor_->close();
    } else if (redactionKeyOf(*drive) != editor_->recordingKey()) {
        editor_->openDrive(*drive);
        reportStoreError();
    }
    // Repainted in every case, also after closing, so old regions disappear.
    repaint();
}

bool RedactionUi::driveShown() {
    if (editor_->isOpen()) return true;
    frame_.prompts().tell(Tone::Warning, kCaption,
                          TextRef{"Message", "NoEventLoaded", "No Event is loaded"});
    return false;
}

void RedactionUi::repaint() {
    frame_.panel()->panes()->redactionChanged();
    // While the editor is following, the panes repaint but no loss report is shown.
    if (editor_->following()) return;
    std::string lost = lossReport(editor_->losses());
    // The report is trimmed and its lines joined, so "a\nb\n" shows as "a; b" on the status line.
    if (!lost.empty())
        frame_.showStatus(QString::fromStdString(lost).trimmed().replace('\n', "; "));
}

void RedactionUi::reportStoreError() {
    if (!editor_->storeError().empty())
        frame_.prompts().tell(Tone::Error, kCaption, editor_->storeError());
}

void RedactionUi::setDrawing(bool on) {
    editor_->setDrawing(on);
    if (on) {
        // Playback is paused as drawing is turned on, since regions are drawn over a paused
        // picture.
        frame_.playback().Pause();
        frame_.showStatus(QString::fromStdString(frame_.context().texts.text(
            "Redact", "DrawHint",
            "Redact: drag over a paused picture to hide a region; click a region to choose it.")));
    }
}

void RedactionUi::setShape(RedactShape shape) {
    editor_->setShape(shape);
}

void RedactionUi::endChosenHere() {
    // selected() is an index into the tracks; with none chosen nothing happens and no message is
    // shown.
    if (!driveShown() || !editor_->selected()) return;
    int camera = editor_->tracks().tracks[*editor_->selected()].camera;
    const CPaneVideo* pane = frame_.panel()->panes()->pane(camera);
    // The end time is the time of the frame shown in the region's camera pane; with no picture
    // there nothing is ended.
    if (pane->hasPicture()) editor_->endSelectedAfter(TimeToMillis(pane->frame().time));
    reportStoreError();
    repaint();
}

void RedactionUi::deleteChosen() {
    if (!driveShown()) return;
    editor_->deleteSelected();
    reportStoreError();
    repaint();
}

void RedactionUi::findFacesAndPlates() {
    if (!driveShown()) return;
    frame_.playback().Pause();
    // The dialog runs modally on the paused player; store errors and new regions are shown after
    // it closes.
    CDlgFindRedactions dialog(&frame_, frame_.context(), frame_.prompts(), *editor_);
    dialog.exec();
    reportStoreError();
    repaint();
}

void RedactionUi::openTracks() {
    if (!driveShown()) return;
    auto path =
        frame_.prompts().chooseFile(FileChoice::Open, kCaption, documentsFolder(), kTracksFilter);
    // No path means the choice was cancelled.
    if (!path) return;
    std::string error;
    if (!editor_->openFile(*path, error)) {
        frame_.prompts().tell(Tone::Error, kCaption, error);
        return;
    }
    // The count is of all regions the editor holds after opening the file.
    frame_.prompts().report("Opened " + std::to_string(editor_->tracks().tracks.size()) +
                            " regions from " + *path);
    reportStoreError();
    repaint();
}

void RedactionUi::saveTracks() {
    if (!driveShown()) return;
    // The suggested name is the recording key with ".json" in the documents folder.
    auto path = frame_.prompts().chooseFile(
        FileChoice::Save, kCaption, joinPath(documentsFolder(), editor_->recordingKey() + ".json"),
        kTracksFilter);
    if (!path) return;
    std::string error;
    // On failure the error text from the editor is shown and nothing is reported.
    if (!editor_->saveFile(*path, error)) {
        frame_.prompts().tell(Tone::Error, kCaption, error);
        return;
    }
    frame_.prompts().report("Saved " + std::to_string(editor_->tracks().tracks.size()) +
                            " regions to " + *path);
}

}  // namespace dl

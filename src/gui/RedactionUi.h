#pragma once
// The window's side of redaction: binds the redaction editor to the panes (which draw its
// regions and forward the mouse to it), to the Tool ▸ Redact menu and the Redact tool
// button, and to the recording shown (the editor follows the current drive). Commands:
// drawing mode and shape, end or delete the chosen region, "Find faces and plates", open
// and save a tracks file.

#include <QObject>
#include <memory>

#include "export/loaded/RedactionEditor.h"

namespace dl {

class CMainFrame;

class RedactionUi : public QObject {
    Q_OBJECT
  public:
    explicit RedactionUi(CMainFrame& frame);
    ~RedactionUi() override;

    RedactionEditor& editor() { return *editor_; }
    // The drive shown may have changed: the editor opens the tracks of the current one.
    void currentDriveChanged();
    // The commands of the menu.
    void setDrawing(bool on);
    void setShape(RedactShape shape);
    void endChosenHere();
    void deleteChosen();
    void findFacesAndPlates();
    void openTracks();
    void saveTracks();

  private:
    void connectMenu();
    // False (with the message) when no drive is shown.
    bool driveShown();
    void repaint();
    void reportStoreError();

    CMainFrame& frame_;
    std::unique_ptr<RedactionEditor> editor_;
};

// Where the editor keeps each recording's tracks: "redactions" in the settings folder.
std::string redactionStoreFolder(const std::string& settingsFolder);

}  // namespace dl

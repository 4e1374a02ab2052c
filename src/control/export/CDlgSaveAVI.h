#pragma once
// The AVI export dialog: folder, base name, cameras, From/To, rate and quality, and the
// format: AVI (one file per camera) or MP4 (the cameras side by side or in the 2 × 2 grid
// in one file, standard or as arranged in the window, the overlay burned in); the regions marked to
// hide (blurred or pixelated) and "Hide position and time". Start runs the export worker on its own
// thread with progress, status text and Cancel, and reports the worker's end ("AVI OK", "MP4 OK",
// …) with the file and the reason of a failure.

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <memory>

#include "app/AppContext.h"
#include "control/export/DialogWorker.h"
#include "control/export/ExportDialogParts.h"
#include "control/export/ExportSubject.h"
#include "drawing/OverlayComposer.h"
#include "export/AviExportDialogModel.h"
#include "export/AviExportWorker.h"
#include "export/Mp4ExportWorker.h"

namespace dl {

class CDlgSaveAVI : public QDialog {
    Q_OBJECT
  public:
    CDlgSaveAVI(QWidget* parent, AppContext& app, const ExportSubject& subject, Prompts& prompts);

    // Validates and starts the export; false when a check refused it.
    bool start();
    void cancel() { worker_.cancel(); }
    bool busy() const { return worker_.running(); }
    // The end code of the last export (0 before one ended).
    int lastCode() const { return lastCode_; }

    // The format list's items.
    enum Format { kAvi = 0, kMp4 = 1 };
    // The MP4 layout list's items: a row, the standard grid, the grid as the window has it.
    enum LayoutItem { kSideBySide = 0, kGrid = 1, kGridAsShown = 2 };

  private:
    void buildLayout();
    void exportEnded(int code);
    void setIdle(bool idle);
    bool mp4Chosen() const;
    void startMp4(const AviExportValues& values, int64_t startMs, int64_t endMs);
    // The regions to hide as chosen (none when unticked).
    RedactTracks chosenTracks() const;
    RedactStyle chosenStyle() const;
    // The base name proposed: the From time's, or a timeless one when the time is hidden.
    QString proposedName(bool hidePositionAndTime) const;

    AppContext& app_;
    ExportSubject subject_;
    Prompts& prompts_;
    ExportInputs inputs_;
    std::unique_ptr<AviExportWorker> aviWorker_;
    std::unique_ptr<OverlayComposer> composer_;
    std::unique_ptr<Mp4ExportWorker> mp4Worker_;
    bool lastWasMp4_ = false;
    DialogWorker worker_;
    int lastCode_ = 0;

    FolderRow folder_;
    QLineEdit* name_ = nullptr;
    std::array<QCheckBox*, 3> cameras_{};
    QDateTimeEdit* from_ = nullptr;
    QDateTimeEdit* to_ = nullptr;
    QComboBox* rate_ = nullptr;
    QComboBox* quality_ = nullptr;
    QComboBox* format_ = nullptr;
    QComboBox* layout_ = nullptr;
    QCheckBox* redact_ = nullptr;
    QComboBox* redactStyle_ = nullptr;
    QCheckBox* hidePositionAndTime_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

// The Save AVI command's dialog over the loaded content; true when an export completed.
bool runSaveAviDialog(QWidget* parent, AppContext& app, Prompts& prompts,
                      const ExportSubject& subject);

}  // namespace dl

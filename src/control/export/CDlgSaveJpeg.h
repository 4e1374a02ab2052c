#pragma once
// The still export dialog: folder, cameras, "Current Images" or "Selected Images" (From,
// seconds, rate), how marked regions are hidden, "Hide position and time" (stills of a
// stretch only) and "Print Images". Save writes the current pictures through
// MakeStill, or converts the stretch camera by camera on a worker thread; in print mode it
// only checks the choice and closes with it.

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QSpinBox>

#include "app/AppContext.h"
#include "control/export/DialogWorker.h"
#include "control/export/ExportDialogParts.h"
#include "control/export/ExportSubject.h"
#include "export/StillExportDialogModel.h"

namespace dl {

// The pictures chosen: mode 0 the current ones, mode 2 a stretch at a rate.
struct StillSelection {
    int mode = 0;
    int cameraBits = 0;
    int64_t startMs = 0;
    int seconds = 0;
    int rate = 1;
};

class CDlgSaveJpeg : public QDialog {
    Q_OBJECT
  public:
    CDlgSaveJpeg(QWidget* parent, AppContext& app, const ExportSubject& subject, bool printMode,
                 Prompts& prompts);

    // Save (or, in print mode, the hand-over to printing); false when a check refused it.
    bool save();
    bool busy() const { return worker_.running(); }
    void cancel() { worker_.cancel(); }
    StillSelection selection() const;
    // Whether the last save wrote its stills.
    bool saved() const { return saved_; }

  private:
    void buildLayout();
    bool cameraAvailable(int camera) const;
    void updateEnabled();
    StillOutcome saveCurrentImages(const StillSelection& choice);
    StillOutcome saveMemoStill();
    void conversionEnded(int code);

    AppContext& app_;
    ExportSubject subject_;
    Prompts& prompts_;
    ExportInputs inputs_;
    DialogWorker worker_;
    bool saved_ = false;
    StillOutcome outcome_;  // of the last save

    FolderRow folder_;
    std::array<QCheckBox*, 3> cameras_{};
    QRadioButton* current_ = nullptr;
    QRadioButton* selected_ = nullptr;
    QDateTimeEdit* from_ = nullptr;
    QSpinBox* seconds_ = nullptr;
    QComboBox* rate_ = nullptr;
    QComboBox* redactStyle_ = nullptr;
    QCheckBox* hidePositionAndTime_ = nullptr;
    QCheckBox* print_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* saveButton_ = nullptr;
};

// The Save JPEG command's dialog; true when stills were written.
bool runSaveJpegDialog(QWidget* parent, AppContext& app, Prompts& prompts,
                       const ExportSubject& subject);

}  // namespace dl

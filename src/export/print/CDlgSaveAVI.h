#pragma once
// The AVI export dialog: folder, base name, cameras, From/To, rate and quality; Start runs
// the export worker on its own thread with progress, status text and Cancel, and reports
// the worker's end ("AVI OK", "AVI Cancel", "AVI Error").

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <memory>

#include "app/AppContext.h"
#include "export/AviExportWorker.h"
#include "export/print/DialogWorker.h"
#include "export/print/ExportDialogParts.h"
#include "export/print/ExportSubject.h"

namespace dl {

class CDlgSaveAVI : public QDialog {
    Q_OBJECT
  public:
    CDlgSaveAVI(QWidget* parent, AppContext& app, const ExportSubject& subject,
                DialogPrompts prompts = {});

    // Validates and starts the export; false when a check refused it.
    bool start();
    void cancel() { worker_.cancel(); }
    bool busy() const { return worker_.running(); }
    // The end code of the last export (0 before one ended).
    int lastCode() const { return lastCode_; }

  private:
    void buildLayout();
    void exportEnded(int code);
    void setIdle(bool idle);

    AppContext& app_;
    ExportSubject subject_;
    DialogPrompts prompts_;
    ExportInputs inputs_;
    std::unique_ptr<AviExportWorker> aviWorker_;
    DialogWorker worker_;
    int lastCode_ = 0;

    FolderRow folder_;
    QLineEdit* name_ = nullptr;
    std::array<QCheckBox*, 3> cameras_{};
    QDateTimeEdit* from_ = nullptr;
    QDateTimeEdit* to_ = nullptr;
    QComboBox* rate_ = nullptr;
    QComboBox* quality_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

// The Save AVI command's dialog over the loaded content; true when an export completed.
bool runSaveAviDialog(QWidget* parent, AppContext& app, const ExportSubject& subject);

}  // namespace dl

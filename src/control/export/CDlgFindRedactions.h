#pragma once
// "Find faces and plates": looks for faces and number plates in a stretch of the shown
// recording with OpenCV's cascades, on a thread of its own with progress and Cancel, and
// lists what it found for the user to accept (ticked, then Accept) or reject (left
// unticked). It says plainly that detection only suggests and may miss. Accepted
// suggestions become followed tracks of the redaction editor.

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <memory>
#include <vector>

#include "app/AppContext.h"
#include "control/export/DialogWorker.h"
#include "control/export/ExportDialogParts.h"
#include "export/loaded/RedactionEditor.h"
#include "redact/FaceAndPlateFinder.h"

namespace dl {

class CDlgFindRedactions : public QDialog {
    Q_OBJECT
  public:
    CDlgFindRedactions(QWidget* parent, AppContext& app, Prompts& prompts, RedactionEditor& editor);

    // Starts looking; false when a check refused it.
    bool start();
    void cancel() { worker_.cancel(); }
    bool busy() const { return worker_.running(); }
    // The end code of the last search (0 before one ended).
    int lastCode() const { return lastCode_; }
    // The suggestions listed now (those not yet accepted).
    const std::vector<RedactSuggestion>& suggestions() const { return suggestions_; }
    // Adds the ticked suggestions to the editor's tracks; how many were added.
    int acceptTicked();

  private:
    void buildLayout();
    void searchEnded(int code);
    void listSuggestions();
    void setIdle(bool idle);

    AppContext& app_;
    Prompts& prompts_;
    RedactionEditor& editor_;
    ExportInputs inputs_;
    std::unique_ptr<FaceAndPlateFinder> finder_;
    std::vector<RedactSuggestion> found_;  // written by the worker, read after it ended
    std::vector<RedactSuggestion> suggestions_;
    DialogWorker worker_;
    int lastCode_ = 0;

    std::array<QCheckBox*, 3> cameras_{};
    QDateTimeEdit* from_ = nullptr;
    QDateTimeEdit* to_ = nullptr;
    QComboBox* every_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* accept_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

}  // namespace dl

#pragma once
// "Export ticked…": the entries ticked in the file list exported one job per entry in one
// format into a folder, with the job's and the whole batch's progress, each entry's outcome
// as it ends, and Cancel. The jobs run on a thread of their own over a card session of
// their own (the window's loaded entries stay as they are); a second run into the same
// folder skips what the first completed.

#include <QDialog>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "app/AppContext.h"
#include "app/Prompts.h"
#include "export/loaded/BatchExport.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace dl {

class OverlayComposer;

// "3 written, 1 skipped, 1 failed" (and ", cancelled").
std::string batchSummary(const std::vector<BatchResult>& results, bool cancelled);

class CDlgBatchExport : public QDialog {
    Q_OBJECT
  public:
    CDlgBatchExport(AppContext& app, std::string cardFolder, std::vector<BatchEntry> entries,
                    Prompts& prompts, QWidget* parent = nullptr);
    ~CDlgBatchExport() override;

    QComboBox* formatList() const { return format_; }
    QLineEdit* folderEdit() const { return folder_; }
    QPushButton* startButton() const { return start_; }
    QPushButton* cancelButton() const { return cancel_; }
    QProgressBar* jobBar() const { return jobBar_; }
    QProgressBar* overallBar() const { return overallBar_; }
    QListWidget* outcomeList() const { return outcomes_; }
    QLabel* summaryLabel() const { return summary_; }
    bool running() const { return worker_.joinable(); }
    const std::vector<BatchResult>& results() const { return results_; }

    // Starts the jobs (the Start button); false when no folder is given.
    bool startExport();

  protected:
    void reject() override;  // while the jobs run: Cancel, and the dialog stays until they end

  private:
    class Host;
    void chooseFolder();
    void jobStarted(int index, int count);
    void jobFinished(const BatchResult& result);
    void jobsEnded(bool cancelled);

    AppContext& app_;
    std::string cardFolder_;
    std::vector<BatchEntry> entries_;
    Prompts& prompts_;
    QComboBox* format_;
    QLineEdit* folder_;
    QPushButton* start_;
    QPushButton* cancel_;
    QProgressBar* jobBar_;
    QProgressBar* overallBar_;
    QLabel* jobLabel_;
    QListWidget* outcomes_;
    QLabel* summary_;
    std::unique_ptr<Host> host_;
    std::unique_ptr<OverlayComposer> composer_;
    std::vector<BatchResult> results_;
    std::thread worker_;  // runs the jobs; joined when they end or the dialog goes
};

}  // namespace dl

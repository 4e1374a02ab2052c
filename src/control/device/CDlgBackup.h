#pragma once
// The backup dialog ("Backup"): which recordings to copy (the file list's selection by
// kind, or everything), the backup folder, the size line, and the copy on a worker thread
// with progress and a Cancel that stops after the current file.

#include <QDialog>
#include <QThread>
#include <optional>

#include "app/AppContext.h"
#include "device/CardBackup.h"
#include "device/DeviceTexts.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace dl {

class DialogWorkerHost;

class CDlgBackup : public QDialog {
    Q_OBJECT
  public:
    // selection holds the entries chosen in the file list; its "all" flag is ignored.
    CDlgBackup(AppContext& app, std::string cardFolder, BackupSelection selection, Prompts& prompts,
               QWidget* parent = nullptr);
    ~CDlgBackup() override;

    QCheckBox* eventBox() const { return kinds_[0]; }
    QCheckBox* normalBox() const { return kinds_[1]; }
    QCheckBox* memoBox() const { return kinds_[2]; }
    QCheckBox* logBox() const { return kinds_[3]; }
    QCheckBox* allBox() const { return all_; }
    QLineEdit* folderField() const { return folder_; }
    QLabel* sizeLine() const { return sizeLine_; }
    QProgressBar* progressBar() const { return progress_; }
    QPushButton* startButton() const { return start_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* closeButton() const { return close_; }
    DialogWorkerHost& host() const { return *host_; }
    bool running() const { return worker_ != nullptr; }
    // The result of the last run, once it has ended.
    std::optional<BackupOutcome> outcome() const { return outcome_; }

  signals:
    void runEnded(int outcome);

  protected:
    void reject() override;

  private:
    BackupSelection checkedSelection() const;
    void updateSizeLine();
    void browse();
    void start();
    void finish();
    void setRunning(bool running);

    AppContext& app_;
    DeviceTexts texts_;
    Prompts& prompts_;
    std::string cardFolder_;
    BackupSelection selection_;
    std::optional<uint64_t> allBytes_;  // "Backup All": gathered once
    QCheckBox* kinds_[4];
    QCheckBox* all_;
    QLineEdit* folder_;
    QLabel* sizeLine_;
    QProgressBar* progress_;
    QPushButton *browse_, *start_, *cancel_, *close_;
    DialogWorkerHost* host_;
    QThread* worker_ = nullptr;
    BackupOutcome workerOutcome_ = BackupOutcome::Done;
    std::optional<BackupOutcome> outcome_;
};

}  // namespace dl

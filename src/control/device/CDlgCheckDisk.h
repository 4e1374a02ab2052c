#pragma once
// The check-disk dialog ("Check Disk"): the removable card to repair, chosen from the cards
// found (never typed), the phase and its progress, and Start / Cancel / Close. Start runs
// the check on a worker thread; Cancel stops it before the repair and, during the repair,
// asks the user to wait (a repair stopped half-way would leave the card worse).

#include <QDialog>
#include <QThread>
#include <memory>
#include <optional>

#include "app/Prompts.h"
#include "catalogue/CheckDisk.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace dl {

class DialogWorkerHost;

class CDlgCheckDisk : public QDialog {
    Q_OBJECT
  public:
    // preferredDevice (a device or mount point) is selected when it is among the cards.
    CDlgCheckDisk(const LanguageTable& texts, RemovableCards& cards, Prompts& prompts,
                  const std::string& preferredDevice, QWidget* parent = nullptr);
    ~CDlgCheckDisk() override;

    QComboBox* cardList() const { return cardList_; }
    QLabel* phaseText() const { return phase_; }
    QProgressBar* progressBar() const { return progress_; }
    QPushButton* startButton() const { return start_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* closeButton() const { return close_; }
    std::optional<CheckDiskResult> result() const { return result_; }

  signals:
    void runEnded(int status);

  protected:
    void reject() override;

  private:
    void start();
    void cancel();
    void finish();
    void setRunning(bool running);

    const LanguageTable& texts_;
    RemovableCards& cards_;
    Prompts& prompts_;
    std::vector<RemovableCard> found_;
    QComboBox* cardList_;
    QLabel *phase_, *percent_;
    QProgressBar* progress_;
    QPushButton *start_, *cancel_, *close_;
    DialogWorkerHost* host_;
    std::unique_ptr<CheckDisk> check_;
    QThread* worker_ = nullptr;
    CheckDiskResult workerResult_;
    std::optional<CheckDiskResult> result_;
};

}  // namespace dl

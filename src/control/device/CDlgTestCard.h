#pragma once
// The card test dialog ("Test Card"): the card, chosen from the cards found, "Test the whole
// card" (erases it, after a question), the phase and its progress, the result, and Start /
// Cancel / Close. Start runs the test on a worker thread; Cancel stops it at the next block.

#include <QDialog>
#include <QThread>
#include <optional>

#include "device/CardTest.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace dl {

class DialogWorkerHost;

class CDlgTestCard : public QDialog {
    Q_OBJECT
  public:
    // preferredCard (a device or mount point) is selected when it is among the cards.
    CDlgTestCard(const LanguageTable& texts, RemovableCards& cards, Prompts& prompts,
                 const std::string& preferredCard, QWidget* parent = nullptr);
    ~CDlgTestCard() override;

    QComboBox* cardList() const { return cardList_; }
    QCheckBox* wholeCardBox() const { return whole_; }
    QLabel* phaseText() const { return phase_; }
    QLabel* resultText() const { return result_; }
    QProgressBar* progressBar() const { return progress_; }
    QPushButton* startButton() const { return start_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* closeButton() const { return close_; }
    std::optional<CardTestOutcome> outcome() const { return outcome_; }

  signals:
    void runEnded(int outcome);

  protected:
    void reject() override;

  private:
    void start();
    void finish();
    void setRunning(bool running);

    DeviceTexts texts_;
    RemovableCards& cards_;
    Prompts& prompts_;
    std::vector<RemovableCard> found_;
    QComboBox* cardList_;
    QCheckBox* whole_;
    QLabel *phase_, *result_;
    QProgressBar* progress_;
    QPushButton *start_, *cancel_, *close_;
    DialogWorkerHost* host_;
    QThread* worker_ = nullptr;
    CardTestOutcome workerOutcome_ = CardTestOutcome::CannotRun;
    CardTestReport report_;  // written by the worker, read after it ended
    std::optional<CardTestOutcome> outcome_;
};

}  // namespace dl

#pragma once
// The card initialisation dialog ("Format SD Card"): the card, chosen from the removable
// cards found (never typed, so nothing else can be reached), "Quick Format", "Backup
// configuration file", the step running, a progress bar with its percentage, and Start /
// Cancel / Close.
// Start runs the whole initialisation on a worker thread; Cancel asks the format to stop
// before it writes.

#include <QDialog>
#include <QThread>
#include <optional>

#include "device/CardInitialiser.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace dl {

class DialogWorkerHost;
class GuiThreadRecordedData;

struct FormatDialogServices {
    Prompts& prompts;
    const DeviceTexts& texts;
    RecordedDataService& recordedData;
    std::function<void(const std::string& cardFolder)> cardFolderChanged;
};

class CDlgFormatSD : public QDialog {
    Q_OBJECT
  public:
    // preferredCard (a device or mount point) is selected when it is among the cards.
    CDlgFormatSD(RemovableCards& cards, const std::string& preferredCard, CardInitContext context,
                 FormatDialogServices services, QWidget* parent = nullptr);
    ~CDlgFormatSD() override;

    QComboBox* cardList() const { return cardList_; }
    QCheckBox* quickFormatBox() const { return quick_; }
    QCheckBox* keepSettingsBox() const { return keepSettings_; }
    QProgressBar* progressBar() const { return progress_; }
    QLabel* percentText() const { return percent_; }
    QLabel* phaseText() const { return phase_; }
    QPushButton* startButton() const { return start_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* closeButton() const { return close_; }
    std::optional<InitOutcome> outcome() const { return outcome_; }

  signals:
    void runEnded(int outcome);

  protected:
    void reject() override;

  private:
    void start();
    void finish();
    void setRunning(bool running);
    void showProgress(int percent);

    RemovableCards& cards_;
    std::vector<RemovableCard> found_;
    CardInitContext context_;
    FormatDialogServices services_;
    QComboBox* cardList_;
    QCheckBox *quick_, *keepSettings_;
    QProgressBar* progress_;
    QLabel *percent_, *phase_;
    QPushButton *start_, *cancel_, *close_;
    DialogWorkerHost* host_;
    GuiThreadRecordedData* recordedData_;
    QThread* worker_ = nullptr;
    InitOutcome workerOutcome_ = InitOutcome::Done;
    std::optional<InitOutcome> outcome_;
};

}  // namespace dl

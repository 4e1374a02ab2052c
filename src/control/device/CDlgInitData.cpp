/*
 * Asks which of two clean-ups to run on the given card folder. On OK it passes both check-box
 * states as a DataInitialisationChoice to runDataInitialisation; Cancel closes without calling it.
 */
#include "control/device/CDlgInitData.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace dl {

CDlgInitData::CDlgInitData(std::string cardFolder, Prompts& prompts, const DeviceTexts& texts,
                           RecordedDataService& recordedData, QWidget* parent)
    : QDialog(parent),
      cardFolder_(std::move(cardFolder)),
      prompts_(prompts),
      texts_(texts),
      recordedData_(recordedData) {
    auto gui = [&](const char* key, const char* text) {
        return QString::fromStdString(texts.gui(key, text));
    };
    setWindowTitle(gui("InitializeData", "Initialize Data"));
    auto* layout = new QVBoxLayout(this);
    deleteRecorded_ = new QCheckBox(gui("RecDataDelete", "Delete recorded data"), this);
    initialiseConfig_ =
        new QCheckBox(gui("InitialConfigFile", "Initialize configuration file"), this);
    layout->addWidget(deleteRecorded_);
    layout->addWidget(initialiseConfig_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The button captions also go through the language table instead of keeping the standard ones.
    buttons->button(QDialogButtonBox::Ok)->setText(gui("OK", "OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(gui("Cancel", "Cancel"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgInitData::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The dialog closes as accepted once runDataInitialisation returns, whichever boxes were ticked,
// even neither.
void CDlgInitData::accept() {
    DataInitialisationChoice choice{deleteRecorded_->isChecked(), initialiseConfig_->isChecked()};
    runDataInitialisation(cardFolder_, choice, prompts_, texts_, recordedData_);
    QDialog::accept();
}

}  // namespace dl

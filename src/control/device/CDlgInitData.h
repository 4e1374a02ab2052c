#pragma once
// The data initialisation dialog ("Initialize Data"): delete the card's recordings and/or
// its set.ini.

#include <QDialog>

#include "device/DeviceSettingActions.h"

class QCheckBox;

namespace dl {

class CDlgInitData : public QDialog {
    Q_OBJECT
  public:
    CDlgInitData(std::string cardFolder, Prompts& prompts, const DeviceTexts& texts,
                 RecordedDataService& recordedData, QWidget* parent = nullptr);

    QCheckBox* deleteRecordedBox() const { return deleteRecorded_; }
    QCheckBox* initialiseConfigBox() const { return initialiseConfig_; }

    void accept() override;

  private:
    std::string cardFolder_;
    Prompts& prompts_;
    const DeviceTexts& texts_;
    RecordedDataService& recordedData_;
    QCheckBox* deleteRecorded_;
    QCheckBox* initialiseConfig_;
};

}  // namespace dl

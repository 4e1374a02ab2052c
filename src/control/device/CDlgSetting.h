/*
 * Declares the settings dialog, the services it needs and a spin box that edits hundredths.
 * DeviceSettingServices holds references to the prompts, texts, block devices and recorded-data
 * service, so those objects must outlive the dialog; its options, folder and callback are held by
 * value. The accessors hand out every widget, and the model, by pointer or reference.
 */
#pragma once
// The device-setting dialog: the card's recorder settings on the tabs "Record" and
// "System". The choices and their rules live in DeviceSettingModel; OK runs the save
// flow; "Init SD Card", "Copy PC S/W" and "Delete Record Data" run the card tools.

#include <QDialog>
#include <QSpinBox>
#include <functional>
#include <optional>

#include "device/DeviceSettingModel.h"
#include "device/SettingsSaveFlow.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QTimeEdit;
class QTabWidget;
class QPushButton;

namespace dl {

// A spin control that keeps 10..200 and shows value / 100 with two decimals.
class HundredthsSpinBox : public QSpinBox {
    Q_OBJECT
  public:
    // These bounds are in hundredths, so the box accepts 0.10 to 2.00.
    static constexpr int kMinimum = 10;
    static constexpr int kMaximum = 200;
    explicit HundredthsSpinBox(QWidget* parent = nullptr);

  protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
    QValidator::State validate(QString& text, int& pos) const override;
};

struct DeviceSettingServices {
    Prompts& prompts;
    const DeviceTexts& texts;
    const BlockDevices& devices;
    RecordedDataService& recordedData;
    SettingsWriteOptions writeOptions;     // vendor kind and time zone
    std::string programFolder;             // holds the installer for "Copy PC S/W"
    std::function<void()> initialiseCard;  // "Init SD Card"
};

class CDlgSetting : public QDialog {
    Q_OBJECT
  public:
    CDlgSetting(std::string cardFolder, const RecorderSettings& read,
                const DeviceSettingContext& context, DeviceSettingServices services,
                QWidget* parent = nullptr);

    // Changes made through this reference are not pushed to the widgets; the dialog refills them
    // only on its own events.
    DeviceSettingModel& model() { return model_; }
    QTabWidget* tabs() const { return tabs_; }
    // channel must be 0, 1 or 2, the size of use_ and mode_.
    QCheckBox* useBox(size_t channel) const { return use_[channel]; }
    QComboBox* modeList(size_t channel) const { return mode_[channel]; }
    QComboBox* frameRateList() const { return frameRate_; }
    QComboBox* videoQualityList() const { return videoQuality_; }
    QComboBox* recordTimeList() const { return recordTime_; }
    QComboBox* writingModeList() const { return writingMode_; }
    QComboBox* recordAudioList() const { return recordAudio_; }
    QComboBox* eventRecordList() const { return eventRecord_; }
    QCheckBox* gSensorBox() const { return gSensor_; }
    QCheckBox* switchBox() const { return switch_; }
    QCheckBox* simpleModeBox() const { return simpleMode_; }
    QComboBox* sensitivityList() const { return sensitivity_; }
    QComboBox* triggerLevelList(size_t axis) const { return triggerLevel_[axis]; }
    QComboBox* carPulseList() const { return carPulse_; }
    QCheckBox* manualTimeBox() const { return manualTime_; }
    QDateEdit* dateField() const { return date_; }
    QTimeEdit* timeField() const { return time_; }
    QComboBox* videoTypeList() const { return videoType_; }
    HundredthsSpinBox* adjustSpin(size_t index) const { return adjust_[index]; }
    QPushButton* initCardButton() const { return initCard_; }
    QPushButton* copySoftwareButton() const { return copySoftware_; }
    QPushButton* deleteDataButton() const { return deleteData_; }
    QPushButton* defaultButton() const { return default_; }
    // Empty until OK has been pressed once; after that it holds the latest save outcome.
    std::optional<SaveOutcome> saveOutcome() const { return saveOutcome_; }

    void accept() override;

  private:
    QWidget* buildRecordTab(const RecorderSettings& read);
    QWidget* buildSystemTab();
    QComboBox* choiceBox(ChoiceList& (DeviceSettingModel::*list)());
    void refreshChoices();
    void refreshChannels();
    void readSystemTab();
    void restoreDefaults();
    void deleteRecordData();

    std::string cardFolder_;
    DeviceSettingContext context_;
    DeviceSettingServices services_;
    DeviceSettingModel model_;
    // Each list box is paired with the model getter it shows, and refreshChoices walks these pairs
    // in creation order.
    std::vector<std::pair<QComboBox*, ChoiceList& (DeviceSettingModel::*)()>> choiceBoxes_;
    QTabWidget* tabs_;
    QCheckBox* use_[3];
    QComboBox* mode_[3];
    QComboBox *frameRate_, *videoQuality_, *recordTime_, *writingMode_, *recordAudio_,
        *eventRecord_;
    QCheckBox *gSensor_, *switch_, *simpleMode_, *manualTime_;
    QComboBox *sensitivity_, *carPulse_, *videoType_;
    // These are kept apart from choiceBoxes_ because their getter takes an axis.
    QComboBox* triggerLevel_[3];
    QDateEdit* date_;
    QTimeEdit* time_;
    HundredthsSpinBox* adjust_[3];
    QPushButton *initCard_, *copySoftware_, *deleteData_, *default_;
    std::optional<SaveOutcome> saveOutcome_;
    // True while refresh code sets widgets, so their change handlers skip writing to the model.
    bool refreshing_ = false;
};

}  // namespace dl

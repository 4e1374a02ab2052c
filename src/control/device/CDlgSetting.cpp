/*
 * Builds the recorder-settings dialog over a DeviceSettingModel and keeps widgets and model in
 * step both ways. Each combo box made by choiceBox is remembered with a pointer to the model
 * getter for its ChoiceList. This lets refreshChoices refill every list from the model, while each
 * user selection writes its index straight back. Channel use and mode changes call model setters
 * and then refill all lists. refreshing_ mutes the change signals that the refill itself fires.
 * The system-tab check boxes and the time reach the model only in accept, through readSystemTab,
 * before saveDeviceSettings. The dialog closes only when that save reports Saved.
 */
#include "control/device/CDlgSetting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "control/device/CDlgInitData.h"
#include "control/device/DialogParts.h"
#include "device/DeviceSettingActions.h"
#include "device/DeviceSettingKeys.h"

namespace dl {
namespace {

// Language keys of the model's choice labels; numbers are shown as they are.
std::string labelKey(const std::string& label) {
    // Maps a label the model produces to its language key. For example, "1 Hour" gives "OneHour"
    // and is shown as texts.gui("OneHour", "1 Hour"). A label not in the table, such as a plain
    // number, gives an empty key, and refreshChoices then shows the label unchanged. Matching is
    // exact and case-sensitive, so "on" finds nothing.
    static const std::pair<const char*, const char*> kKeys[] = {
        {"fine", "Fine"},        {"super", "Super"},     {"Overwrite", "Overwrite"},
        {"One Time", "OneTime"}, {"ON", "On"},           {"OFF", "Off"},
        {"Max", "Max"},          {"1 Hour", "OneHour"},  {"2 Hour", "TwoHour"},
        {"3 Hour", "ThreeHour"}, {"4 Hour", "FourHour"}, {"NTSC", "NTSC"},
        {"PAL", "PAL"}};
    for (const auto& [text, key] : kKeys)
        if (label == text) return key;
    return "";
}

// Image resolution codes as the frame header gives their sizes.
QString resolutionText(int code) {
    // Code 2 gives "360 X 240" and code 3 gives "720 X 240". Every other value, unknown codes
    // included, falls through to "720 X 480".
    switch (code) {
        case 2:
            return QString::asprintf("%d X %d", 360, 240);
        case 3:
            return QString::asprintf("%d X %d", 720, 240);
        default:
            return QString::asprintf("%d X %d", 720, 480);
    }
}

// QDate numbers Monday 1 to Sunday 7, so % 7 turns Sunday into 0 and leaves Monday to Saturday as
// 1 to 6, the Sunday-first numbering of wDayOfWeek. Milliseconds stay 0 from the
// value-initialisation.
SYSTEMTIME timeOf(const QDate& date, const QTime& clock) {
    SYSTEMTIME time{};
    time.wYear = uint16_t(date.year());
    time.wMonth = uint16_t(date.month());
    time.wDay = uint16_t(date.day());
    time.wDayOfWeek = uint16_t(date.dayOfWeek() % 7);
    time.wHour = uint16_t(clock.hour());
    time.wMinute = uint16_t(clock.minute());
    time.wSecond = uint16_t(clock.second());
    return time;
}

}  // namespace

// The value is held in hundredths, so the starting 100 shows as "1.00".
HundredthsSpinBox::HundredthsSpinBox(QWidget* parent) : QSpinBox(parent) {
    setRange(kMinimum, kMaximum);
    setSingleStep(1);
    setValue(100);
}

// For example, 125 becomes "1.25" and 10 becomes "0.10".
QString HundredthsSpinBox::textFromValue(int value) const {
    return QString::asprintf("%.2f", value / 100.0);
}

// Rounds to the nearest integer, so a product that lands a hair below a whole number still maps to
// it; "1.5" gives 150.
int HundredthsSpinBox::valueFromText(const QString& text) const {
    return int(std::lround(text.toDouble() * 100.0));
}

// Non-numeric text is Invalid and is blocked, but empty text is Intermediate so the field can be
// cleared. A number outside 10..200 hundredths is Intermediate, not Invalid, so partial entries
// pass on the way to a valid one. For example, "0" (0) is allowed while typing "0.5" (50).
QValidator::State HundredthsSpinBox::validate(QString& text, int&) const {
    bool ok = false;
    double value = text.toDouble(&ok);
    if (!ok) return text.isEmpty() ? QValidator::Intermediate : QValidator::Invalid;
    int hundredths = int(std::lround(value * 100.0));
    return hundredths >= kMinimum && hundredths <= kMaximum ? QValidator::Acceptable
                                                            : QValidator::Intermediate;
}

// model_ starts from the settings as read plus the context. The widgets are filled from it only by
// the two refresh calls at the end.
CDlgSetting::CDlgSetting(std::string cardFolder, const RecorderSettings& read,
                         const DeviceSettingContext& context, DeviceSettingServices services,
                         QWidget* parent)
    : QDialog(parent),
      cardFolder_(std::move(cardFolder)),
      context_(context),
      services_(std::move(services)),
      model_(read, context) {
    const DeviceTexts& texts = services_.texts;
    setWindowTitle(qs(texts.gui("Setting", "Setting")));
    auto* layout = new QVBoxLayout(this);
    if (!read.setIniProblem.empty()) {
        // The choices below are defaults, not the card's; OK will not write over the file.
        auto* problem = new QLabel(qs(read.setIniProblem), this);
        problem->setObjectName("settingsProblem");
        problem->setWordWrap(true);
        problem->setStyleSheet("color: #b00000;");
        layout->addWidget(problem);
    }
    tabs_ = new QTabWidget(this);
    // Both tabs must be built before refreshChannels and refreshChoices run, because those touch
    // widgets from either tab, videoType_ included.
    tabs_->addTab(buildRecordTab(read), qs(texts.gui("Record", "Record")));
    tabs_->addTab(buildSystemTab(), qs(texts.gui("System", "System")));
    layout->addWidget(tabs_);

    auto* tools = new QHBoxLayout;
    initCard_ = new QPushButton(qs(texts.gui("InitSDCard", "Init SD Card")), this);
    copySoftware_ = new QPushButton(qs(texts.gui("CopyPCSW", "Copy PC S/W")), this);
    deleteData_ = new QPushButton(qs(texts.gui("DeleteRecordData", "Delete Record Data")), this);
    default_ = new QPushButton(qs(texts.gui("DefaultSetting", "Default")), this);
    for (QPushButton* button : {initCard_, copySoftware_, deleteData_, default_})
        tools->addWidget(button);
    layout->addLayout(tools);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(qs(texts.gui("OK", "OK")));
    buttons->button(QDialogButtonBox::Cancel)->setText(qs(texts.gui("Cancel", "Cancel")));
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgSetting::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // An empty initialiseCard callback makes this button do nothing.
    connect(initCard_, &QPushButton::clicked, this, [this] {
        if (services_.initialiseCard) services_.initialiseCard();
    });
    connect(copySoftware_, &QPushButton::clicked, this, [this] {
        runCopyPcSoftware(services_.programFolder, cardFolder_, services_.prompts, services_.texts);
    });
    connect(deleteData_, &QPushButton::clicked, this, &CDlgSetting::deleteRecordData);
    connect(default_, &QPushButton::clicked, this, &CDlgSetting::restoreDefaults);
    refreshChannels();
    refreshChoices();
}

// Registering the box in choiceBoxes_ is what makes refreshChoices fill it from the same getter.
// The handler writes each new index into the model's list. It ignores index -1, which clear()
// produces, and any change made while refreshing_ is set, so a refill never writes back into the
// model.
QComboBox* CDlgSetting::choiceBox(ChoiceList& (DeviceSettingModel::*list)()) {
    auto* box = new QComboBox(this);
    choiceBoxes_.push_back({box, list});
    connect(box, &QComboBox::currentIndexChanged, this, [this, list](int index) {
        if (!refreshing_ && index >= 0) (model_.*list)().selected = index;
    });
    return box;
}

// Each channel's detail text comes from read, the settings as loaded, not from model_, so neither
// edits nor Default change it. With 5/10 seconds, resolution codes 2/4 and qualities 30/40, it
// reads "5 / 10 Sec, 360 X 240 / 720 X 480, 30 / 40 kbytes".
QWidget* CDlgSetting::buildRecordTab(const RecorderSettings& read) {
    const DeviceTexts& texts = services_.texts;
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    auto* channels = new QGroupBox(qs(texts.gui("Channel", "Channel")), tab);
    auto* grid = new QGridLayout(channels);
    for (size_t n = 0; n < 3; ++n) {
        const ChannelSetting& channel = read.channels[n];
        int row = int(n);
        grid->addWidget(
            new QLabel(QString("CH%1 %2").arg(n + 1).arg(qs(channelName(int(n), texts.table()))),
                       channels),
            row, 0);
        use_[n] = new QCheckBox(qs(texts.gui("Use", "Use")), channels);
        grid->addWidget(use_[n], row, 1);
        mode_[n] = new QComboBox(channels);
        // The item data holds the mode constant that the handler below passes to setRecordingMode.
        mode_[n]->addItem(qs(texts.gui("NormalMode", "Normal Mode")), kNormalMode);
        mode_[n]->addItem(qs(texts.gui("EventMode", "Event Mode")), kEventMode);
        grid->addWidget(mode_[n], row, 2);
        QString details = QString("%1 / %2 %3, %4 / %5, %6 / %7 %8")
                              .arg(channel.preRecordSeconds)
                              .arg(channel.postRecordSeconds)
                              .arg(qs(texts.gui("Second", "Sec")))
                              .arg(resolutionText(channel.preImageResolution))
                              .arg(resolutionText(channel.postImageResolution))
                              .arg(channel.preImageQuality)
                              .arg(channel.postImageQuality)
                              .arg(qs(texts.gui("KBytes", "kbytes")));
        grid->addWidget(new QLabel(details, channels), row, 3);
        // A channel or mode change goes to the model first. Then every list is refilled so it
        // shows what the model now offers.
        connect(use_[n], &QCheckBox::toggled, this, [this, n](bool used) {
            if (refreshing_) return;
            model_.setChannelUsed(n, used);
            refreshChoices();
        });
        connect(mode_[n], &QComboBox::currentIndexChanged, this, [this, n](int index) {
            if (refreshing_ || index < 0) return;
            model_.setRecordingMode(n, mode_[n]->itemData(index).toInt());
            refreshChoices();
        });
    }
    layout->addWidget(channels);
    auto* form = new QFormLayout;
    frameRate_ = choiceBox(&DeviceSettingModel::frameRate);
    videoQuality_ = choiceBox(&DeviceSettingModel::videoQuality);
    recordTime_ = choiceBox(&DeviceSettingModel::recordMinutes);
    writingMode_ = choiceBox(&DeviceSettingModel::writingMode);
    recordAudio_ = choiceBox(&DeviceSettingModel::recordAudio);
    eventRecord_ = choiceBox(&DeviceSettingModel::eventRecord);
    form->addRow(qs(texts.gui("FrameRate", "Frame Rate (Fps)")), frameRate_);
    form->addRow(qs(texts.gui("VideoQuality", "Video Quality")), videoQuality_);
    form->addRow(qs(texts.gui("NormalRecTime", "Normal Recording Time")), recordTime_);
    form->addRow(qs(texts.gui("WritingMode", "Writing Mode")), writingMode_);
    form->addRow(qs(texts.gui("RecordAudio", "Record Audio")), recordAudio_);
    form->addRow(qs(texts.gui("EventRecord", "Event Record")), eventRecord_);
    layout->addLayout(form);
    return tab;
}

QWidget* CDlgSetting::buildSystemTab() {
    const DeviceTexts& texts = services_.texts;
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    auto* trigger = new QGroupBox(qs(texts.gui("EventTrigger", "Event Trigger")), tab);
    auto* triggerForm = new QFormLayout(trigger);
    gSensor_ = new QCheckBox(qs(texts.gui("GSensor", "G-Sensor")), trigger);
    switch_ = new QCheckBox(qs(texts.gui("ManualRecSwitch", "Manual Record Switch")), trigger);
    simpleMode_ = new QCheckBox(qs(texts.gui("SimpleSetMode", "Simple setting mode")), trigger);
    sensitivity_ = choiceBox(&DeviceSettingModel::sensitivityLevel);
    triggerForm->addRow(gSensor_);
    triggerForm->addRow(switch_);
    triggerForm->addRow(simpleMode_);
    triggerForm->addRow(qs(texts.gui("Sensitivity", "Sensitivity")), sensitivity_);
    const std::pair<const char*, const char*> axes[] = {{"TriggerX", "Trigger X Value"},
                                                        {"TriggerY", "Trigger Y Value"},
                                                        {"TriggerZ", "Trigger Z Value"}};
    // The trigger lists bypass choiceBox because their getter takes the axis, so refreshChoices
    // fills them in a loop of their own.
    for (size_t axis = 0; axis < 3; ++axis) {
        triggerLevel_[axis] = new QComboBox(trigger);
        connect(triggerLevel_[axis], &QComboBox::currentIndexChanged, this,
                [this, axis](int index) {
                    if (!refreshing_ && index >= 0) model_.triggerLevel(axis).selected = index;
                });
        triggerForm->addRow(qs(texts.gui(axes[axis].first, axes[axis].second)),
                            triggerLevel_[axis]);
    }
    layout->addWidget(trigger);

    auto* adjust = new QHBoxLayout;
    // The reference lets the loop store each new spin box straight into adjust_.
    for (HundredthsSpinBox*& spin : adjust_) {
        spin = new HundredthsSpinBox(tab);
        adjust->addWidget(spin);
    }
    layout->addLayout(adjust);

    auto* form = new QFormLayout;
    carPulse_ = choiceBox(&DeviceSettingModel::carPulseType);
    form->addRow(qs(texts.gui("CarPulseType", "Car Pulse Type")), carPulse_);
    manualTime_ = new QCheckBox(qs(texts.gui("ManualTimeSet", "Manual Time Setting")), tab);
    date_ = new QDateEdit(tab);
    date_->setDisplayFormat("yyyy.MM.dd");
    time_ = new QTimeEdit(tab);
    time_->setDisplayFormat("HH:mm:ss");
    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(date_);
    timeRow->addWidget(time_);
    form->addRow(manualTime_, timeRow);
    videoType_ = choiceBox(&DeviceSettingModel::videoStandard);
    auto* videoLabel = new QLabel(qs(texts.gui("VideoType", "Video Type")), tab);
    form->addRow(videoLabel, videoType_);
    layout->addLayout(form);
    // Vendor kind 1 fixes NTSC and hides the video-type controls.
    videoLabel->setVisible(model_.videoStandardShown());
    videoType_->setVisible(model_.videoStandardShown());
    // Ticking Manual Time Setting enables the date and time fields at once.
    connect(manualTime_, &QCheckBox::toggled, date_, &QWidget::setEnabled);
    connect(manualTime_, &QCheckBox::toggled, time_, &QWidget::setEnabled);
    return tab;
}

void CDlgSetting::refreshChannels() {
    refreshing_ = true;
    for (size_t n = 0; n < 3; ++n) {
        // The first channel is always shown as used and cannot be unticked. Mode row 1 is chosen
        // for kEventMode and row 0 for any other mode.
        use_[n]->setChecked(n == 0 || model_.channelUsed(n));
        use_[n]->setEnabled(n != 0);
        mode_[n]->setCurrentIndex(model_.recordingMode(n) == kEventMode ? 1 : 0);
    }
    gSensor_->setChecked(model_.gSensorTrigger);
    switch_->setChecked(model_.switchTrigger);
    simpleMode_->setChecked(model_.simpleMode);
    manualTime_->setChecked(model_.manualTime);
    const SYSTEMTIME& t = model_.manualLocalTime;
    date_->setDate(QDate(t.wYear, t.wMonth, t.wDay));
    time_->setTime(QTime(t.wHour, t.wMinute, t.wSecond));
    // Set explicitly because setChecked emits toggled only when the state changes, which would
    // leave the fields' enabled state stale.
    date_->setEnabled(model_.manualTime);
    time_->setEnabled(model_.manualTime);
    refreshing_ = false;
}

void CDlgSetting::refreshChoices() {
    refreshing_ = true;
    // Each list is cleared and refilled in model order, then given the model's selection and
    // enabled flag. refreshing_ keeps the signals this fires from writing back into the model.
    auto fill = [this](QComboBox* box, const ChoiceList& list) {
        box->clear();
        for (const Choice& choice : list.choices) {
            std::string key = labelKey(choice.label);
            box->addItem(qs(key.empty() ? choice.label : services_.texts.gui(key, choice.label)),
                         choice.value);
        }
        box->setCurrentIndex(list.selected);
        box->setEnabled(list.enabled);
    };
    for (auto& [box, list] : choiceBoxes_)
        fill(box, (model_.*list)());
    for (size_t axis = 0; axis < 3; ++axis)
        fill(triggerLevel_[axis], model_.triggerLevel(axis));
    // The video type is shown or hidden, never disabled.
    videoType_->setEnabled(true);
    refreshing_ = false;
}

// Only these five values are copied here; every list selection already reached the model when it
// changed.
void CDlgSetting::readSystemTab() {
    model_.gSensorTrigger = gSensor_->isChecked();
    model_.switchTrigger = switch_->isChecked();
    model_.simpleMode = simpleMode_->isChecked();
    model_.manualTime = manualTime_->isChecked();
    model_.manualLocalTime = timeOf(date_->date(), time_->time());
}

void CDlgSetting::restoreDefaults() {
    // Builds default settings and turns them into set.ini key/value pairs. It applies them in two
    // passes, every channel-setup key before any other key, and skips read-only keys. Manual time
    // is then turned off, and both refreshes redraw the dialog from the model.
    RecorderSettings defaults;
    for (bool setupPass : {true, false})
        for (const auto& [key, value] : setIniValues(defaults))
            if (isChannelSetupKey(key) == setupPass && !isReadOnlySetIniKey(key))
                applySettingKey(model_, key, value);
    model_.manualTime = false;
    refreshChannels();
    refreshChoices();
}

void CDlgSetting::deleteRecordData() {
    CDlgInitData dialog(cardFolder_, services_.prompts, services_.texts, services_.recordedData,
                        this);
    // Runs modally. Whatever the user does there, this dialog's model and widgets are left as they
    // were.
    dialog.exec();
}

void CDlgSetting::accept() {
    // The system-tab widgets must be read first, since they reach the model only here.
    // saveOutcome_ records each attempt; on any outcome but Saved the dialog stays open with the
    // edits intact.
    readSystemTab();
    SettingsSaveServices save{services_.prompts, services_.texts, services_.devices,
                              services_.recordedData};
    saveOutcome_ = saveDeviceSettings(cardFolder_, model_, services_.writeOptions, save);
    if (*saveOutcome_ == SaveOutcome::Saved) QDialog::accept();
}

}  // namespace dl

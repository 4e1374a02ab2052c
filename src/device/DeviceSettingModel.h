#pragma once
// What the device-setting dialog shows and edits, without the widgets: the choices of the
// "Record" and "System" tabs, the rules that rebuild them when a channel's use or
// recording mode changes, and the settings record that saving writes.

#include <optional>
#include <string>
#include <vector>

#include "app/ViewerSettings.h"
#include "device/RecorderSettings.h"

namespace dl {

struct Choice {
    std::string label;
    int value = 0;
    bool extra = false;  // the card's own value, which the list does not offer
};

// A drop-down list: its entries, the selected one and whether it can be changed.
struct ChoiceList {
    std::vector<Choice> choices;
    int selected = 0;
    bool enabled = true;

    int selectedValue() const;
    // Selects the entry with value; false (selection unchanged) when none has it.
    bool selectValue(int value);
    // Selects the entry with value, adding it as an extra entry when the list does not
    // offer it, so that a value read from the card is written back unchanged.
    void keepValue(int value);
    std::vector<int> values() const;
};

struct DeviceSettingContext {
    int vendorKind = 1;
    std::optional<uint64_t> cardTotalBytes;
    VideoStandard localeVideoStandard = VideoStandard::Ntsc;
};

class DeviceSettingModel {
  public:
    DeviceSettingModel(const RecorderSettings& read, const DeviceSettingContext& context);

    // Record tab. CH1 (index 0) is always in use.
    bool channelUsed(size_t channel) const { return settings_.channels[channel].used != 0; }
    void setChannelUsed(size_t channel, bool used);
    int recordingMode(size_t channel) const { return settings_.channels[channel].recordingMode; }
    void setRecordingMode(size_t channel, int mode);  // kNormalMode or kEventMode
    ChoiceList& frameRate() { return frameRate_; }
    ChoiceList& videoQuality() { return videoQuality_; }
    ChoiceList& recordMinutes() { return recordMinutes_; }
    ChoiceList& writingMode() { return writingMode_; }
    ChoiceList& recordAudio() { return recordAudio_; }
    ChoiceList& eventRecord() { return eventRecord_; }

    // System tab.
    bool gSensorTrigger = true;
    bool switchTrigger = true;
    bool simpleMode = true;
    ChoiceList& sensitivityLevel() { return sensitivityLevel_; }
    ChoiceList& triggerLevel(size_t axis) { return triggerLevels_[axis]; }
    ChoiceList& carPulseType() { return carPulseType_; }
    bool manualTime = false;
    SYSTEMTIME manualLocalTime;
    ChoiceList& videoStandard() { return videoStandard_; }
    // Vendor kind 1 fixes NTSC and hides the video-type controls.
    bool videoStandardShown() const { return videoStandard_.enabled; }

    const ChoiceList& frameRate() const { return frameRate_; }
    const ChoiceList& eventRecord() const { return eventRecord_; }
    const ChoiceList& videoStandard() const { return videoStandard_; }
    const ChoiceList& recordMinutes() const { return recordMinutes_; }

    // The record the settings writer stores.
    RecorderSettings settingsToSave() const;
    // "ntsc" or "pal" for system.ini.
    std::string videoStandardToSave() const;
    // The use of CH2 or CH3, or a channel's recording mode, differs from what was read.
    bool setupChanged() const;

  private:
    int usedChannelCount() const;
    void rebuildFrameRate(int wanted, bool nearestBelow);
    void rebuildEventRecord(int wanted);
    std::vector<Choice> eventRecordChoices() const;

    RecorderSettings read_;
    RecorderSettings settings_;
    ChoiceList frameRate_, videoQuality_, recordMinutes_, writingMode_, recordAudio_;
    ChoiceList eventRecord_, sensitivityLevel_, carPulseType_, videoStandard_;
    ChoiceList triggerLevels_[3];
};

// The frame rates offered for a number of channels in use (1, 2 or 3).
std::vector<int> frameRatesFor(int usedChannels);

}  // namespace dl

/*
 * Turns a RecorderSettings read from a card into drop-down lists, lets channel use and recording
 * mode be edited, and produces the record to save. The model keeps two copies: read_ stays as read
 * and settings_ takes the channel edits. Each channel setter updates settings_ first and then
 * rebuilds the event-record list, plus the frame-rate list when the channel count can change, from
 * the current selection. settingsToSave folds the lists back into values, writing per-channel rate
 * and quality only when they differ from CH1's read values.
 */
#include "device/DeviceSettingModel.h"

#include <algorithm>

#include "platform/TextCodec.h"

namespace dl {
namespace {

// The single event-record entry offered when every used channel records events.
constexpr int kMaxEvents = 1000;

// When wanted is not offered, the selection stays on the first entry.
ChoiceList listOf(std::vector<Choice> choices, int wanted) {
    ChoiceList list{std::move(choices)};
    list.selectValue(wanted);
    return list;
}

// A list showing a value read from the card, offered or not.
ChoiceList listKeeping(std::vector<Choice> choices, int read) {
    ChoiceList list{std::move(choices)};
    list.keepValue(read);
    return list;
}

// Labels are one above the values: value 0 shows "1", value 4 shows "5".
ChoiceList levelList(int read) {
    std::vector<Choice> choices;
    for (int level = 0; level <= 4; ++level)
        choices.push_back({std::to_string(level + 1), level});
    return listKeeping(std::move(choices), read);
}

// Shown, never edited: the settings writer does not store RECMINUTE.
ChoiceList recordMinutesList(std::optional<uint64_t> cardTotalBytes, int read) {
    std::vector<Choice> choices = {{"1 Hour", 60}, {"2 Hour", 120}};
    // Shifting by 20 gives whole mebibytes; the 3 and 4 hour entries need a known card size of at
    // least kMinimumCardMb.
    if (cardTotalBytes && (*cardTotalBytes >> 20) >= kMinimumCardMb)
        choices.insert(choices.end(), {{"3 Hour", 180}, {"4 Hour", 240}});
    ChoiceList list = listKeeping(std::move(choices), read);
    list.enabled = false;
    return list;
}

// Values -1..5 sit at indexes 0..6, so index minus one is the value, which settingsToSave relies
// on.
ChoiceList carPulseList(int wanted) {
    std::vector<Choice> choices;
    for (int type = -1; type <= 5; ++type)
        choices.push_back({std::to_string(type), type});
    return listOf(std::move(choices), wanted);
}

ChoiceList videoStandardList(const RecorderSettings& read, const DeviceSettingContext& context) {
    ChoiceList list = listOf({{"NTSC", 1}, {"PAL", 2}}, 1);
    // Vendor kind 1 gets a disabled list fixed on NTSC at index 0.
    if (context.vendorKind == 1) {
        list.enabled = false;
        return list;
    }
    // An empty read value falls back to the locale's standard; any non-empty value other than
    // "ntsc" selects PAL.
    bool ntsc = read.videoStandard.empty() ? context.localeVideoStandard == VideoStandard::Ntsc
                                           : equalsIgnoreCase(read.videoStandard, "ntsc");
    list.selected = ntsc ? 0 : 1;
    return list;
}

}  // namespace

int ChoiceList::selectedValue() const {
    // An out-of-range selection reads as 0.
    if (selected < 0 || size_t(selected) >= choices.size()) return 0;
    return choices[size_t(selected)].value;
}

bool ChoiceList::selectValue(int value) {
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i].value == value) {
            selected = int(i);
            return true;
        }
    return false;
}

void ChoiceList::keepValue(int value) {
    if (selectValue(value)) return;
    // The appended entry is labelled with the bare number and marked extra.
    choices.push_back({std::to_string(value), value, true});
    selected = int(choices.size() - 1);
}

std::vector<int> ChoiceList::values() const {
    std::vector<int> values;
    for (const Choice& choice : choices)
        values.push_back(choice.value);
    return values;
}

// More channels in use offer fewer rates: three channels stop at 10, two at 15, one reaches 30.
std::vector<int> frameRatesFor(int usedChannels) {
    if (usedChannels >= 3) return {1, 5, 10};
    if (usedChannels == 2) return {1, 5, 10, 15};
    return {1, 5, 10, 15, 30};
}

DeviceSettingModel::DeviceSettingModel(const RecorderSettings& read,
                                       const DeviceSettingContext& context)
    : read_(read), settings_(read) {
    // CH1 is forced on whatever the card says.
    settings_.channels[0].used = 1;
    // Values read from the card stay as they are unless the user picks another entry.
    rebuildFrameRate(read.channels[0].preFrameRate, false);
    // The rate list is built for the read channel count, then a read rate it lacks is appended: 15
    // read with three channels gives 1, 5, 10, 15 with 15 selected.
    frameRate_.keepValue(read.channels[0].preFrameRate);
    videoQuality_ = listOf({{"fine", 2}, {"super", 3}}, read.channels[0].videoQuality);
    recordMinutes_ = recordMinutesList(context.cardTotalBytes, read.normalRecordMinutes);
    writingMode_ = listKeeping({{"Overwrite", 2}, {"One Time", 1}}, read.writingMode);
    // Any read value but 1 shows OFF; ON sits at index 0, which settingsToSave turns back into 1.
    recordAudio_ = listOf({{"ON", 1}, {"OFF", 0}}, read.recordAudio == 1 ? 1 : 0);
    // The choices depend on settings_'s channel modes, already copied above.
    eventRecord_ = listKeeping(eventRecordChoices(), read.maxEventCount);
    gSensorTrigger = (read.triggerSet & 1) != 0;
    switchTrigger = (read.triggerSet & 2) != 0;
    simpleMode = (read.sensitivity & 1) != 0;
    // Bit 0 of the read sensitivity is simple mode and the rest is the level: 5 gives simple mode
    // and level 2.
    sensitivityLevel_ = levelList(read.sensitivity >> 1);
    for (size_t axis = 0; axis < 3; ++axis)
        triggerLevels_[axis] = levelList(read.triggerLevels[axis]);
    carPulseType_ = carPulseList(read.carPulseType);
    manualTime = read.manualTime;
    manualLocalTime = read.manualLocalTime;
    videoStandard_ = videoStandardList(read, context);
}

void DeviceSettingModel::setChannelUsed(size_t channel, bool used) {
    // Only CH2 and CH3 can change; other indexes are ignored.
    if (channel == 0 || channel > 2) return;  // CH1's box is checked and disabled
    settings_.channels[channel].used = used ? 1 : 0;
    // Both lists are rebuilt from their current selections; an extra entry kept from the card is
    // lost here.
    rebuildEventRecord(eventRecord_.selectedValue());
    rebuildFrameRate(frameRate_.selectedValue(), true);
}

void DeviceSettingModel::setRecordingMode(size_t channel, int mode) {
    // A mode change does not alter the channel count, so only event record is rebuilt.
    if (channel > 2) return;
    settings_.channels[channel].recordingMode = mode;
    rebuildEventRecord(eventRecord_.selectedValue());
}

int DeviceSettingModel::usedChannelCount() const {
    int count = 0;
    for (const ChannelSetting& channel : settings_.channels)
        count += channel.used != 0 ? 1 : 0;
    // The count never drops below one.
    return std::max(count, 1);
}

void DeviceSettingModel::rebuildFrameRate(int wanted, bool nearestBelow) {
    std::vector<Choice> choices;
    for (int rate : frameRatesFor(usedChannelCount()))
        choices.push_back({std::to_string(rate), rate});
    ChoiceList list{std::move(choices)};
    // A read rate that is not offered selects the first entry; a rate no longer offered
    // because more channels are now in use falls to the highest one below it.
    if (!list.selectValue(wanted) && nearestBelow)
        for (size_t i = 0; i < list.choices.size(); ++i)
            if (list.choices[i].value <= wanted) list.selected = int(i);
    frameRate_ = std::move(list);
}

// Unused channels are skipped; all event gives "Max", all normal gives 0, a mix gives 15, 30 or
// 50.
std::vector<Choice> DeviceSettingModel::eventRecordChoices() const {
    bool allEvent = true, allNormal = true;
    for (const ChannelSetting& channel : settings_.channels) {
        if (channel.used == 0) continue;
        allEvent = allEvent && channel.recordingMode == kEventMode;
        allNormal = allNormal && channel.recordingMode != kEventMode;
    }
    if (allEvent) return {{"Max", kMaxEvents}};
    if (allNormal) return {{"0", 0}};
    return {{"15", 15}, {"30", 30}, {"50", 50}};
}

void DeviceSettingModel::rebuildEventRecord(int wanted) {
    // A value not offered by the new choices falls to the first entry, so a mixed 30 becomes Max
    // once every used channel records events.
    eventRecord_ = listOf(eventRecordChoices(), wanted);
}

RecorderSettings DeviceSettingModel::settingsToSave() const {
    RecorderSettings saved = settings_;
    // One choice stands for all channels' keys; they are written only when it changed, so
    // channels the card sets apart stay as they are.
    bool frameRateChanged = frameRate_.selectedValue() != read_.channels[0].preFrameRate;
    bool qualityChanged = videoQuality_.selectedValue() != read_.channels[0].videoQuality;
    for (ChannelSetting& channel : saved.channels) {
        if (frameRateChanged)
            channel.preFrameRate = channel.postFrameRate = frameRate_.selectedValue();
        if (qualityChanged) channel.videoQuality = videoQuality_.selectedValue();
    }
    saved.writingMode = writingMode_.selectedValue();
    saved.recordAudio = recordAudio_.selected == 0 ? 1 : 0;
    saved.maxEventCount = eventRecord_.selectedValue();
    // Inverse of the constructor's split: both triggers on give 3.
    saved.triggerSet = (switchTrigger ? 2 : 0) | (gSensorTrigger ? 1 : 0);
    // Level 2 with simple mode gives 5.
    saved.sensitivity = (sensitivityLevel_.selectedValue() << 1) | (simpleMode ? 1 : 0);
    for (size_t axis = 0; axis < 3; ++axis)
        saved.triggerLevels[axis] = triggerLevels_[axis].selectedValue();
    saved.carPulseType = carPulseType_.selected - 1;
    saved.manualTime = manualTime;
    saved.manualLocalTime = manualLocalTime;
    saved.videoStandard = videoStandardToSave();
    return saved;
}

std::string DeviceSettingModel::videoStandardToSave() const {
    // Index 0 is NTSC, including the fixed list of vendor kind 1.
    return videoStandard_.selected == 0 ? "ntsc" : "pal";
}

// CH1's use is not compared because it is always forced on.
bool DeviceSettingModel::setupChanged() const {
    for (size_t n = 0; n < 3; ++n) {
        const ChannelSetting& now = settings_.channels[n];
        const ChannelSetting& before = read_.channels[n];
        if (now.recordingMode != before.recordingMode) return true;
        if (n > 0 && now.used != before.used) return true;
    }
    return false;
}

}  // namespace dl

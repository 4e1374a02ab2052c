/*
 * Tests DeviceSettingModel, which turns RecorderSettings read from a card into dialog choices and
 * back into settings to save, under a context of vendor kind, card size in bytes and video
 * standard. Parameterised tables check how the offered frame rates follow the number of used
 * channels. Other tables check how the event-record choices follow the recording modes of the used
 * channels. Further tests cover splitting and joining the trigger and sensitivity words,
 * record-minute choices by card size, the video standard to save, and set-up change detection.
 * Calls such as setChannelUsed and setRecordingMode rebuild the dependent choice lists at once.
 */
#include "device/DeviceSettingModel.h"

#include <gtest/gtest.h>

namespace dl {
namespace {

// kMb is uint64_t, so products such as 2000 * kMb are computed in 64 bits.
constexpr uint64_t kMb = 1 << 20;

// Channel n takes its used flag and recording mode from position n of each array; every other
// field keeps the RecorderSettings default.
RecorderSettings settingsWith(std::array<int, 3> used, std::array<int, 3> modes) {
    RecorderSettings settings;
    for (size_t n = 0; n < 3; ++n) {
        settings.channels[n].used = used[n];
        settings.channels[n].recordingMode = modes[n];
    }
    return settings;
}

// Defaults to vendor kind 1 on a 2000 MB PAL card; only the vendor kind varies between tests.
DeviceSettingContext context(int vendorKind = 1) {
    return {vendorKind, 2000 * kMb, VideoStandard::Pal};
}

// readRate is written to every channel's pre and post rate. offered and selected are the list and
// choice the model must show for that start.
struct FrameRateCase {
    std::array<int, 3> used;
    int readRate;
    std::vector<int> offered;
    int selected;
};

// Names a row in test output, e.g. "111@10" for three used channels read at 10.
void PrintTo(const FrameRateCase& row, std::ostream* out) {
    *out << row.used[0] << row.used[1] << row.used[2] << "@" << row.readRate;
}

class FrameRateTest : public ::testing::TestWithParam<FrameRateCase> {};

TEST_P(FrameRateTest, OffersRatesByChannelCount) {
    const FrameRateCase& row = GetParam();
    RecorderSettings read = settingsWith(row.used, {1, 1, 1});
    for (ChannelSetting& channel : read.channels)
        channel.preFrameRate = channel.postFrameRate = row.readRate;
    DeviceSettingModel model(read, context());
    EXPECT_EQ(model.frameRate().values(), row.offered);
    EXPECT_EQ(model.frameRate().selectedValue(), row.selected);
    // Reading CH3's saved post rate shows that the selected rate is written back into the third
    // channel's settings.
    EXPECT_EQ(model.settingsToSave().channels[2].postFrameRate, row.selected);
}

// As the rows show, two used channels list rates up to 15 and three list up to 10. A higher read
// rate is appended to the list and stays selected. With one or no used channel the full list up to
// 30 is offered.
INSTANTIATE_TEST_SUITE_P(Channels, FrameRateTest,
                         ::testing::Values(FrameRateCase{{1, 0, 0}, 30, {1, 5, 10, 15, 30}, 30},
                                           FrameRateCase{{1, 1, 0}, 15, {1, 5, 10, 15}, 15},
                                           // A rate the list does not offer is kept.
                                           FrameRateCase{{1, 0, 1}, 30, {1, 5, 10, 15, 30}, 30},
                                           FrameRateCase{{1, 1, 1}, 10, {1, 5, 10}, 10},
                                           FrameRateCase{{1, 1, 1}, 15, {1, 5, 10, 15}, 15},
                                           FrameRateCase{{0, 0, 0}, 30, {1, 5, 10, 15, 30}, 30}));

// At construction an unoffered rate is kept, but after CH2 and CH3 are switched on the 30 is not
// kept. The selection drops to 10, the highest rate left in {1, 5, 10}.
TEST(DeviceSettingModelTest, AddingChannelsLowersARateThatIsNoLongerOffered) {
    RecorderSettings read = settingsWith({1, 0, 0}, {1, 1, 1});
    read.channels[0].preFrameRate = 30;
    DeviceSettingModel model(read, context());
    model.setChannelUsed(1, true);
    model.setChannelUsed(2, true);
    EXPECT_EQ(model.frameRate().values(), (std::vector<int>{1, 5, 10}));
    EXPECT_EQ(model.frameRate().selectedValue(), 10);
}

// modes gives each channel's recording mode, and readMax is the event count on the card. offered
// is the list the model must show, and saved is the count it writes.
struct EventRecordCase {
    std::array<int, 3> used;
    std::array<int, 3> modes;
    int readMax;
    std::vector<int> offered;
    int saved;
};

void PrintTo(const EventRecordCase& row, std::ostream* out) {
    *out << row.modes[0] << row.modes[1] << row.modes[2] << "->" << row.saved;
}

class EventRecordTest : public ::testing::TestWithParam<EventRecordCase> {};

TEST_P(EventRecordTest, FollowsTheRecordingModesOfTheUsedChannels) {
    const EventRecordCase& row = GetParam();
    RecorderSettings read = settingsWith(row.used, row.modes);
    read.maxEventCount = row.readMax;
    DeviceSettingModel model(read, context());
    EXPECT_EQ(model.eventRecord().values(), row.offered);
    EXPECT_EQ(model.settingsToSave().maxEventCount, row.saved);
}

// All used channels in mode 2 offer {1000}, and all in mode 1 offer {0}. A mix offers {15, 30,
// 50}. Modes of unused channels are ignored: in the second row CH2 and CH3 are unused, so CH1's
// mode alone decides.
INSTANTIATE_TEST_SUITE_P(
    Modes, EventRecordTest,
    ::testing::Values(EventRecordCase{{1, 1, 1}, {2, 2, 2}, 1000, {1000}, 1000},
                      EventRecordCase{{1, 0, 0}, {2, 1, 1}, 1000, {1000}, 1000},
                      EventRecordCase{{1, 1, 1}, {1, 1, 1}, 0, {0}, 0},
                      EventRecordCase{{1, 1, 0}, {1, 2, 1}, 30, {15, 30, 50}, 30},
                      // A count the list does not offer is shown as an extra entry and kept.
                      EventRecordCase{{1, 1, 1}, {2, 2, 2}, 15, {1000, 15}, 15},
                      EventRecordCase{{1, 1, 1}, {1, 1, 1}, 15, {0, 15}, 15},
                      EventRecordCase{{1, 1, 0}, {2, 1, 2}, 1000, {15, 30, 50, 1000}, 1000}));

// Starting from two channels in mode 1 with a stored count of 0, the list is just {0} with no
// extra entry.
TEST(DeviceSettingModelTest, ChangingAModeRebuildsTheEventChoices) {
    RecorderSettings read = settingsWith({1, 1, 0}, {1, 1, 1});
    read.maxEventCount = 0;
    DeviceSettingModel model(read, context());
    EXPECT_EQ(model.eventRecord().values(), std::vector<int>{0});
    model.setRecordingMode(0, kEventMode);
    // One of two used channels in kEventMode counts as mixed.
    EXPECT_EQ(model.eventRecord().values(), (std::vector<int>{15, 30, 50}));
    model.setRecordingMode(1, kEventMode);
    EXPECT_EQ(model.eventRecord().values(), std::vector<int>{1000});
    model.setChannelUsed(2, true);  // CH3 in normal mode makes the modes mixed again
    EXPECT_EQ(model.eventRecord().values(), (std::vector<int>{15, 30, 50}));
    EXPECT_FALSE(model.recordMinutes().enabled);  // shown, never saved
    EXPECT_TRUE(model.setupChanged());
}

// The rows below show the bit layout. In the trigger word, 2 sets only the switch trigger, and
// adding the G-sensor gives 3. The sensitivity word is level * 2 plus the simple-mode bit: 8
// splits into level 4 with simple off, and 4 * 2 + 1 joins back to 9.
TEST(DeviceSettingModelTest, SplitsAndJoinsTriggerAndSensitivityWords) {
    RecorderSettings read;
    read.triggerSet = 2;
    read.sensitivity = 8;  // level 4, simple mode off
    read.carPulseType = 3;
    read.recordAudio = 7;
    DeviceSettingModel model(read, context());
    EXPECT_FALSE(model.gSensorTrigger);
    EXPECT_TRUE(model.switchTrigger);
    EXPECT_FALSE(model.simpleMode);
    EXPECT_EQ(model.sensitivityLevel().selectedValue(), 4);
    // The stored pulse type 3 appears as list position 4 and is saved back unchanged as 3.
    EXPECT_EQ(model.carPulseType().selected, 4);
    model.simpleMode = true;
    model.gSensorTrigger = true;
    RecorderSettings saved = model.settingsToSave();
    EXPECT_EQ(saved.triggerSet, 3);
    EXPECT_EQ(saved.sensitivity, 9);
    EXPECT_EQ(saved.carPulseType, 3);
    EXPECT_EQ(saved.recordAudio, 0);  // any value but 1 reads as "OFF"
    // CH1 is saved as used even from a default-constructed RecorderSettings.
    EXPECT_EQ(saved.channels[0].used, 1);
}

// 1500 MB is the smallest size that keeps 240 minutes selected. One MB less leaves only 60 and
// 120.
TEST(DeviceSettingModelTest, OnlyLargeCardsOfferThreeAndFourHours) {
    RecorderSettings read;
    read.normalRecordMinutes = 240;
    EXPECT_EQ(DeviceSettingModel(read, {1, 1500 * kMb, VideoStandard::Ntsc})
                  .recordMinutes()
                  .selectedValue(),
              240);
    read.normalRecordMinutes = 60;
    EXPECT_EQ(
        DeviceSettingModel(read, {1, 1499 * kMb, VideoStandard::Ntsc}).recordMinutes().values(),
        (std::vector<int>{60, 120}));
}

// For vendor kind 0 the stored value wins when it reads as NTSC or PAL, compared without case. An
// empty or unknown value falls back to the context's PAL. Vendor kind 1 saves "ntsc" whatever was
// read or passed, and hides the choice.
TEST(DeviceSettingModelTest, VideoStandardFromSystemIniOrLocaleAndFixedForVendorOne) {
    RecorderSettings read;
    EXPECT_EQ(DeviceSettingModel(read, context(0)).videoStandardToSave(), "pal");  // locale
    read.videoStandard = "NTSC";
    EXPECT_EQ(DeviceSettingModel(read, context(0)).videoStandardToSave(), "ntsc");
    read.videoStandard = "secam";
    EXPECT_EQ(DeviceSettingModel(read, context(0)).videoStandardToSave(), "pal");
    DeviceSettingModel vendorOne(read, context(1));
    EXPECT_EQ(vendorOne.videoStandardToSave(), "ntsc");
    EXPECT_FALSE(vendorOne.videoStandardShown());
}

// The card starts with CH1 and CH3 used. Switching CH3 back on clears the change, so setupChanged
// compares against the read set-up rather than keeping a dirty flag.
TEST(DeviceSettingModelTest, SetupChangeLooksAtChannelTwoAndThreeAndAllModes) {
    DeviceSettingModel model(settingsWith({1, 0, 1}, {1, 1, 1}), context());
    EXPECT_FALSE(model.setupChanged());
    model.setChannelUsed(0, false);  // CH1 cannot be switched off
    EXPECT_FALSE(model.setupChanged());
    model.setChannelUsed(2, false);
    EXPECT_TRUE(model.setupChanged());
    model.setChannelUsed(2, true);
    EXPECT_FALSE(model.setupChanged());
}

}  // namespace
}  // namespace dl

/*
 * Tests reading and writing the recorder's settings on a sample card. readRecorderSettings turns
 * config/set.ini, time.ini and system.ini into RecorderSettings, applying defaults and range
 * rules. writeRecorderSettings writes them back under a context of vendor kind, time-zone minutes
 * and video standard. roundTrip reads the card, passes it unchanged through DeviceSettingModel and
 * writes the model's settings, so each test sees what a save does to a key. Other tests cover
 * manual time, the vendor-dependent system.ini, a capitalised config folder, unreadable files and
 * the default settings file.
 */
#include "device/RecorderSettings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/TestSupport.h"
#include "device/DeviceSettingModel.h"
#include "platform/FileSearch.h"
#include "platform/ProfileFile.h"
#include "samplecard/SampleCard.h"

namespace dl {
namespace {

constexpr uint64_t kMb = 1 << 20;

class RecorderSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::setTimeZone("Asia/Seoul");
        samplecard::makeSampleCard(card());
    }
    std::string card() const { return dir_.file("card"); }
    std::string setIni() const { return card() + "/config/set.ini"; }
    // The ASSERT only ends this helper on failure; gtest still marks the test failed.
    void setKey(const std::string& key, const std::string& value) {
        ASSERT_TRUE(ProfileFile::writeString(setIni(), "SET", key, value));
    }
    // Rewrites the whole file after dropping the key, so the read takes the missing-key path.
    void removeKey(const std::string& key) {
        ProfileFile set = ProfileFile::load(setIni());
        set.removeKey("SET", key);
        ASSERT_TRUE(set.save(setIni()));
    }
    // -999 stands apart from every real value, so a key that was dropped on writing shows up.
    int savedKey(const std::string& key) const {
        return ProfileFile::readInt(setIni(), "SET", key, -999);
    }
    // Reads the card, runs it through the dialog model unchanged and writes it back.
    void roundTrip(int vendorKind = 1) {
        // The same 2000 MB size goes to the reader and to the model, so size-dependent defaults
        // agree.
        RecorderSettings read = readRecorderSettings(card(), 2000 * kMb);
        DeviceSettingModel model(read, {vendorKind, 2000 * kMb, VideoStandard::Ntsc});
        // The write context's video standard "pal" differs from the model's NTSC. Only vendor
        // kinds other than 1 write it to system.ini.
        ASSERT_TRUE(writeRecorderSettings(card(), model.settingsToSave(),
                                          {vendorKind, currentTimezoneMinutes(), "pal"}));
    }
    test::TempDir dir_;
};

struct ReadCase {
    const char* key;
    // Besides being nullptr, value is always set on the card before reading.
    const char* value;  // nullptr: key removed
    int expected;
};

void PrintTo(const ReadCase& row, std::ostream* out) {
    *out << row.key << "=" << (row.value ? row.value : "(missing)");
}

class ReadRuleTest : public RecorderSettingsTest, public ::testing::WithParamInterface<ReadCase> {};

// Maps a set.ini key to the field it fills. An unlisted key yields -999, which no row expects, so
// a misspelt key fails the row.
int readBack(const RecorderSettings& s, const std::string& key) {
    if (key == "VIDEOQUALITY1") return s.channels[0].videoQuality;
    if (key == "CARPULSETYPE") return s.carPulseType;
    if (key == "USECHANNEL2") return s.channels[1].used;
    if (key == "PRERECTIME1") return s.channels[0].preRecordSeconds;
    if (key == "MAXEVENTNUM") return s.maxEventCount;
    if (key == "PRESIZE1") return s.channels[0].preImageQuality;
    return -999;
}

TEST_P(ReadRuleTest, AppliesReadDefaultsAndRanges) {
    const ReadCase& row = GetParam();
    if (row.value)
        setKey(row.key, row.value);
    else
        removeKey(row.key);
    EXPECT_EQ(readBack(readRecorderSettings(card(), 2000 * kMb), row.key), row.expected);
}

// VIDEOQUALITY1 reads as 3 when missing, 7 or 1; 2 is kept. CARPULSETYPE reads 9, -2 or missing as
// -1, but a non-number as 0. Missing channel-2 use, pre-record time, event count and pre size give
// 0, 15, 15 and 32.
INSTANTIATE_TEST_SUITE_P(
    Keys, ReadRuleTest,
    ::testing::Values(ReadCase{"VIDEOQUALITY1", nullptr, 3}, ReadCase{"VIDEOQUALITY1", "7", 3},
                      ReadCase{"VIDEOQUALITY1", "1", 3}, ReadCase{"VIDEOQUALITY1", "2", 2},
                      ReadCase{"CARPULSETYPE", "9", -1}, ReadCase{"CARPULSETYPE", "-2", -1},
                      ReadCase{"CARPULSETYPE", "5", 5}, ReadCase{"CARPULSETYPE", nullptr, -1},
                      ReadCase{"USECHANNEL2", nullptr, 0}, ReadCase{"PRERECTIME1", nullptr, 15},
                      ReadCase{"MAXEVENTNUM", nullptr, 15}, ReadCase{"PRESIZE1", nullptr, 32},
                      ReadCase{"CARPULSETYPE", "garbage", 0}));

// Without RECMINUTE the default is 120 from 1500 MB up. It is 60 below that, and also 60 when the
// card size is unknown.
TEST_F(RecorderSettingsTest, RecordingTimeDefaultsByCardSize) {
    removeKey("RECMINUTE");
    EXPECT_EQ(readRecorderSettings(card(), 1500 * kMb).normalRecordMinutes, 120);
    EXPECT_EQ(readRecorderSettings(card(), 1499 * kMb).normalRecordMinutes, 60);
    EXPECT_EQ(readRecorderSettings(card(), std::nullopt).normalRecordMinutes, 60);
}

// The 7 is read as 3 and a save writes the 3; CH3's quality is also saved as 3.
TEST_F(RecorderSettingsTest, VideoQualitySevenIsRewrittenAsThree) {
    setKey("VIDEOQUALITY1", "7");
    roundTrip();
    EXPECT_EQ(savedKey("VIDEOQUALITY1"), 3);
    EXPECT_EQ(savedKey("VIDEOQUALITY3"), 3);
}

// 9 is read as -1, and -1 is what goes back to the card.
TEST_F(RecorderSettingsTest, CarPulseTypeNineIsSavedBackAsMinusOne) {
    setKey("CARPULSETYPE", "9");
    roundTrip();
    EXPECT_EQ(savedKey("CARPULSETYPE"), -1);
}

// Keys the model does not handle keep their values. The written text keeps upper-case key names
// and CRLF line endings.
TEST_F(RecorderSettingsTest, WritingKeepsKeysItDoesNotSetAndTheKeyCase) {
    setKey("PRESIZE1", "16");
    setKey("RECMINUTE", "180");
    roundTrip();
    EXPECT_EQ(savedKey("PRESIZE1"), 16);
    EXPECT_EQ(savedKey("RECMINUTE"), 180);
    std::string text = test::readFile(setIni());
    EXPECT_NE(text.find("\r\nPRERECINT1=10\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nCARPULSETYPE=-1\r\n"), std::string::npos);
}

// The presence of time.ini alone sets manualTime; unchecking it deletes the file on writing.
TEST_F(RecorderSettingsTest, UncheckedManualTimeRemovesTimeIni) {
    test::writeFile(card() + "/config/time.ini", "[SET]\r\nLOCALTIME=2013.02.03;04:05:06\r\n");
    RecorderSettings read = readRecorderSettings(card(), 2000 * kMb);
    ASSERT_TRUE(read.manualTime);
    EXPECT_EQ(formatManualTime(read.manualLocalTime), "2013.02.03;04:05:06");
    read.manualTime = false;
    ASSERT_TRUE(writeRecorderSettings(card(), read, {}));
    EXPECT_FALSE(std::filesystem::exists(card() + "/config/time.ini"));
}

// The sample card has no time.ini, so manualTime starts false. Checking it creates the file with
// the exact CRLF text below.
TEST_F(RecorderSettingsTest, CheckedManualTimeWritesLocalTime) {
    RecorderSettings settings = readRecorderSettings(card(), 2000 * kMb);
    EXPECT_FALSE(settings.manualTime);
    settings.manualTime = true;
    settings.manualLocalTime = *parseManualTime("2014.12.31;23:59:58");
    ASSERT_TRUE(writeRecorderSettings(card(), settings, {}));
    EXPECT_EQ(test::readFile(card() + "/config/time.ini"),
              "[SET]\r\nLOCALTIME=2014.12.31;23:59:58\r\n");
}

// Month 13 cannot be parsed, yet manualTime stays on and the time falls back to now, checked by
// year. The parser rejects both an empty string and trailing characters.
TEST_F(RecorderSettingsTest, AnEmptyOrBrokenLocalTimeReadsAsNow) {
    test::writeFile(card() + "/config/time.ini", "[SET]\r\nLOCALTIME=2013.13.45;99:00:00\r\n");
    RecorderSettings read = readRecorderSettings(card(), 2000 * kMb);
    EXPECT_TRUE(read.manualTime);
    EXPECT_EQ(read.manualLocalTime.wYear, currentLocalTime().wYear);
    EXPECT_FALSE(parseManualTime(""));
    EXPECT_FALSE(parseManualTime("2013.02.03;04:05:06x"));
}

// Vendor kind 1 leaves an existing system.ini byte for byte and creates none when it is absent.
TEST_F(RecorderSettingsTest, VendorKindOneWritesNoSystemIni) {
    test::writeFile(card() + "/config/system.ini", "[system]\r\ntimezone=60\r\nvideostd=pal\r\n");
    roundTrip(1);
    EXPECT_EQ(test::readFile(card() + "/config/system.ini"),
              "[system]\r\ntimezone=60\r\nvideostd=pal\r\n");
    std::filesystem::remove(card() + "/config/system.ini");
    roundTrip(1);
    EXPECT_FALSE(std::filesystem::exists(card() + "/config/system.ini"));
}

// Asia/Seoul is UTC+9, so 9 * 60 = 540 minutes. Vendor kind 0 writes that and the context's "pal",
// and they read back.
TEST_F(RecorderSettingsTest, OtherVendorsWriteTimeZoneAndVideoStandard) {
    EXPECT_EQ(currentTimezoneMinutes(), 540);
    roundTrip(0);
    EXPECT_EQ(test::readFile(card() + "/config/system.ini"),
              "[system]\r\ntimezone=540\r\nvideostd=pal\r\n");
    RecorderSettings read = readRecorderSettings(card(), std::nullopt);
    EXPECT_EQ(read.videoStandard, "pal");
    EXPECT_EQ(read.timezoneMinutes, 540);
}

// A capitalised CONFIG folder and SET.INI are found on reading and written to again. No lower-case
// config folder is created beside them.
TEST_F(RecorderSettingsTest, ConfigFolderInCapitalsIsUsed) {
    std::filesystem::rename(card() + "/config", card() + "/CONFIG");
    std::filesystem::rename(card() + "/CONFIG/set.ini", card() + "/CONFIG/SET.INI");
    ProfileFile::writeString(card() + "/CONFIG/SET.INI", "SET", "CARPULSETYPE", "4");
    EXPECT_EQ(readRecorderSettings(card(), std::nullopt).carPulseType, 4);
    roundTrip();
    EXPECT_FALSE(isFolder(card() + "/config"));
    EXPECT_EQ(ProfileFile::readInt(card() + "/CONFIG/SET.INI", "SET", "CARPULSETYPE", 0), 4);
}

// set.ini is a folder and system.ini holds 300 NUL bytes. Reading still succeeds and gives the
// read defaults: only CH1 used, pre frame rate 10, no video standard, no time zone.
TEST(RecorderSettingsFileTest, UnreadableFilesGiveTheReadDefaults) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.file("config/set.ini"));  // a folder, not a file
    test::writeFile(dir.file("config/system.ini"), std::string(300, '\0'));
    RecorderSettings read = readRecorderSettings(dir.path(), std::nullopt);
    EXPECT_EQ(read.channels[0].used, 1);
    EXPECT_EQ(read.channels[1].used, 0);
    EXPECT_EQ(read.channels[2].preFrameRate, 10);
    EXPECT_EQ(read.videoStandard, "");
    EXPECT_FALSE(read.timezoneMinutes);
}

// The exact order and CRLF endings below are what a card without set.ini receives.
TEST(RecorderSettingsFileTest, DefaultSettingsFileHasTheDefaultColumnInOrder) {
    test::TempDir dir;
    ASSERT_TRUE(writeDefaultSettingsFile(dir.path()));
    EXPECT_EQ(test::readFile(dir.file("config/set.ini")),
              "[SET]\r\nUSECHANNEL1=1\r\nUSECHANNEL2=0\r\nUSECHANNEL3=0\r\n"
              "RECINGMODE1=1\r\nRECINGMODE2=1\r\nRECINGMODE3=1\r\n"
              "PRERECINT1=10\r\nPRERECINT2=10\r\nPRERECINT3=10\r\n"
              "POSTRECINT1=10\r\nPOSTRECINT2=10\r\nPOSTRECINT3=10\r\n"
              "PRERECTIME1=15\r\nPRERECTIME2=15\r\nPRERECTIME3=15\r\n"
              "POSTRECTIME1=5\r\nPOSTRECTIME2=5\r\nPOSTRECTIME3=5\r\n"
              "VIDEOQUALITY1=3\r\nVIDEOQUALITY2=3\r\nVIDEOQUALITY3=3\r\n"
              "CARPULSETYPE=-1\r\nRECMOD=2\r\nRECAUDIO=1\r\nMAXEVENTNUM=0\r\nTRGSET=3\r\n"
              "ACCSEN=5\r\nACCSENX=2\r\nACCSENY=2\r\nACCSENZ=2\r\n");
}

}  // namespace
}  // namespace dl

/*
 * Runs makeSampleCard into a temporary folder and checks the tree it writes: the channel and audio
 * folders with their file counts, the memo stills and sounds, the config files and a log. The
 * fixture sets Asia/Seoul before each test. SampleCardOptions lets a test replace the log writer
 * and add hooks that receive the root and the plan. A writer that returns false makes
 * makeSampleCard throw.
 */
#include "samplecard/SampleCard.h"

#include <gtest/gtest.h>

#include <clocale>

#include "common/TestSupport.h"
#include "platform/FileSearch.h"
#include "platform/ProfileFile.h"

namespace dl::samplecard {
namespace {

class SampleCardTest : public ::testing::Test {
  protected:
    void SetUp() override { test::setTimeZone("Asia/Seoul"); }
    test::TempDir dir_;
};

// Counts the entries that findEntries reports as files matching pattern in folder; folders are
// never counted.
size_t countFiles(const std::string& folder, const std::string& pattern) {
    return findEntries(folder, pattern, EntryKind::File).size();
}

TEST_F(SampleCardTest, WritesTheRecorderTree) {
    CardPlan plan = makeSampleCard(dir_.path());
    const std::string& root = dir_.path();
    EXPECT_EQ(countFiles(root + "/ch1/event", "*.vdd"), 2u);
    EXPECT_EQ(countFiles(root + "/ch2/event", "*.vdd"), 1u);
    EXPECT_EQ(countFiles(root + "/ch3/event", "*.vdx"), 1u);
    EXPECT_EQ(countFiles(root + "/ch1/normal", "*.vdd"), 7u);
    EXPECT_EQ(countFiles(root + "/ch3/normal", "*.vdd"), 5u);
    EXPECT_EQ(countFiles(root + "/audio/normal", "*.add"), 7u);
    EXPECT_EQ(countFiles(root + "/audio/event", "*.adx"), 2u);
    EXPECT_EQ(countFiles(root + "/memo", "*.jpg"), 2u);
    EXPECT_EQ(countFiles(root + "/memo", "*.aud"), 2u);
    EXPECT_TRUE(isFolder(root + "/log"));
    EXPECT_TRUE(isRegularFile(root + "/ch1/event/0004,2012.05.01.10.21.40.vdd"));
    EXPECT_TRUE(isRegularFile(root + "/ch1/normal/0009,2012.05.01.11.00.00.vdx"));
    // The plan lists exactly one log, matching the single log file that the hook test below
    // expects.
    EXPECT_EQ(plan.logs.size(), 1u);
}

TEST_F(SampleCardTest, WritesSettingsVersionAndMarker) {
    makeSampleCard(dir_.path());
    std::string setIni = dir_.file("config/set.ini");
    // CARPULSETYPE must read -1 rather than the 0 default passed here, so the value really came
    // from set.ini.
    EXPECT_EQ(ProfileFile::readInt(setIni, "SET", "USECHANNEL3", 0), 1);
    EXPECT_EQ(ProfileFile::readInt(setIni, "SET", "CARPULSETYPE", 0), -1);
    EXPECT_EQ(ProfileFile::readInt(setIni, "SET", "PRERECINT1", 0), 10);
    EXPECT_EQ(ProfileFile::readString(dir_.file("config/version.ini"), "VERSION", "INFO", ""),
              "VZ3-1.02.17");
    // The .edx marker beside a normal recording is 26 bytes long, with byte 7 set to 1.
    std::string marker = test::readFile(dir_.file("ch1/normal/0006,2012.05.01.10.30.40.edx"));
    ASSERT_EQ(marker.size(), 26u);
    EXPECT_EQ(marker[7], 1);
}

TEST_F(SampleCardTest, MemoIsAJpegRecordWithItsSound) {
    makeSampleCard(dir_.path());
    std::string still = test::readFile(dir_.file("memo/0010,2012.05.01.10.25.30.jpg"));
    EXPECT_EQ(still.substr(0, 4), "\xFF\xD8\xFF\xFE");
    EXPECT_EQ(still.substr(still.size() - 2), "\xFF\xD9");
    std::string sound = test::readFile(dir_.file("memo/0010,2012.05.01.10.25.30.aud"));
    // The memo sound is 50 records of 820 bytes each, the same record size that the audio pair
    // writer uses.
    EXPECT_EQ(sound.size(), 50 * 820u);
}

TEST_F(SampleCardTest, LogWriterAndHooksRunForThePlan) {
    SampleCardOptions options;
    std::vector<std::string> logPaths;
    // The replacement writer receives the full path of each planned log. Returning true lets the
    // card go on.
    options.logWriter = [&logPaths](const std::string& path, const PlannedLog&) {
        logPaths.push_back(path);
        return true;
    };
    bool hookRan = false;
    options.extraWriters.push_back([&hookRan](const std::string&, const CardPlan&) {
        hookRan = true;
        return true;
    });
    makeSampleCard(dir_.path(), options);
    EXPECT_EQ(logPaths, std::vector<std::string>{dir_.file("log/0001,2012.05.01.10.20.30.log")});
    EXPECT_TRUE(hookRan);
}

// The log is the recorder's own text: the same bytes when written on a decimal-comma desktop.
TEST_F(SampleCardTest, LogIsTheSameUnderADecimalCommaLocale) {
    makeSampleCard(dir_.path());
    const std::string logName = "log/0001,2012.05.01.10.20.30.log";
    const std::string plain = test::readFile(dir_.file(logName));
    ASSERT_NE(plain.find("$GPRMC"), std::string::npos);
    test::TempDir german;
    // The locale is saved, switched and restored around the second run so later tests keep the
    // previous locale. If de_DE.UTF-8 is missing, setlocale returns null and leaves the locale as
    // it was, and the assert ends the test there.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 is not installed";
    makeSampleCard(german.path());
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(test::readFile(german.file(logName)), plain);
}

// A log writer that reports failure surfaces as std::runtime_error from makeSampleCard.
TEST_F(SampleCardTest, FailingWriterIsReported) {
    SampleCardOptions options;
    options.logWriter = [](const std::string&, const PlannedLog&) { return false; };
    EXPECT_THROW(makeSampleCard(dir_.path(), options), std::runtime_error);
}

}  // namespace
}  // namespace dl::samplecard

// The catalogue against sample cards and small mutated copies of them.
#include <gtest/gtest.h>

#include <algorithm>

#include "CardFixture.h"
#include "catalogue/CardCatalogue.h"
#include "platform/FileSearch.h"
#include "samplecard/SampleDrive.h"

namespace dl {
namespace {

using test::fileNames;

class CatalogueScan : public ::testing::Test {
  protected:
    // Card times are local; this zone makes them match the expected time strings.
    CatalogueScan() { test::setTimeZone("KST-9"); }

    // Opens the card as the open-card command does (the card is not removable).
    const CatalogueLists& open() {
        catalogue.openCard(card.root(), true);
        return catalogue.lists();
    }
    // Collects one string field from each row; the field is chosen by a member pointer such as
    // &CatalogueRow::number.
    std::vector<std::string> column(const std::vector<CatalogueRow>& rows,
                                    std::string CatalogueRow::*field) const {
        std::vector<std::string> values;
        for (const CatalogueRow& row : rows)
            values.push_back(row.*field);
        return values;
    }

    test::SampleCard card;
    test::RecordingUi ui;
    test::ScriptedPrompts prompts;
    test::FixedDevices devices{false};
    std::atomic<LoadedKind> loadedKind{LoadedKind::None};
    LanguageTable texts;
    // Declared last, so every object passed to it already exists when it is built.
    CardCatalogue catalogue{texts, ui, prompts, devices, loadedKind};
};

using Names = std::vector<std::string>;

TEST_F(CatalogueScan, SampleCardFillsTheFourLists) {
    const CatalogueLists& lists = open();
    EXPECT_TRUE(prompts.allTexts().empty());
    EXPECT_EQ(catalogue.GetCardFolder(), card.root());
    // The order is by path: the two vdd files in ch1/event, then the edx marker in ch1/normal.
    EXPECT_EQ(fileNames(lists.eventPaths),
              (Names{"0004,2012.05.01.10.21.40.vdd", "0007,2012.05.01.10.35.30.vdd",
                     "0006,2012.05.01.10.30.40.edx"}));
    EXPECT_EQ(column(lists.eventRows, &CatalogueRow::number), (Names{"4", "7", "6"}));
    EXPECT_EQ(column(lists.eventRows, &CatalogueRow::time),
              (Names{"2012.05.01 10:21:40", "2012.05.01 10:35:30", "2012.05.01 10:30:40"}));
    EXPECT_EQ(column(lists.eventRows, &CatalogueRow::detail),
              (Names{"G-Sensor", "Switch", "G-Sensor"}));
    EXPECT_EQ(lists.eventRows[0].path, lists.eventPaths[0]);

    // One group index for each normal file: seven files in four groups of 3, 2, 1 and 1.
    EXPECT_EQ(lists.normalGroups, (std::vector<int>{0, 0, 0, 1, 1, 2, 3}));
    std::vector<CatalogueRow> normalRows;
    for (const NormalGroupRow& row : lists.normalRows)
        normalRows.push_back(row.row);
    EXPECT_EQ(column(normalRows, &CatalogueRow::number),
              (Names{"1 [3]", "5 [2]", "8 [1]", "9 [1]"}));
    EXPECT_EQ(column(normalRows, &CatalogueRow::time),
              (Names{"2012.05.01 10:20:30", "2012.05.01 10:30:30", "2012.05.01 10:59:40",
                     "2012.05.01 11:00:00"}));
    // From the first record of the group's first file to the last record of its last.
    EXPECT_EQ(column(normalRows, &CatalogueRow::detail),
              (Names{"1 Min", "40 Sec", "20 Sec", "20 Sec"}));
    EXPECT_EQ(fileNames(lists.normalGroupFiles(1)),
              (Names{"0005,2012.05.01.10.30.30.vdd", "0006,2012.05.01.10.30.50.vdd"}));

    EXPECT_EQ(column(lists.memoRows, &CatalogueRow::number), (Names{"10", "11"}));
    EXPECT_EQ(column(lists.memoRows, &CatalogueRow::detail), (Names{"5 Sec", "5 Sec"}));
    EXPECT_EQ(ui.shownTab, CatalogueList::Event);
    // The sample set.ini gives -1 here, the same value the scan JSON reports.
    EXPECT_EQ(catalogue.carPulseType(), -1);
    // useChannel is zero-based: index 2 reads USECHANNEL3.
    EXPECT_EQ(catalogue.useChannel(2), 1);
}

struct ValidityCase {
    const char* name;
    const char* removed;  // folder removed from the sample card
    bool valid;
};

void PrintTo(const ValidityCase& c, std::ostream* out) {
    *out << c.name;
}

class CatalogueValidity : public CatalogueScan,
                          public ::testing::WithParamInterface<ValidityCase> {};

// Removing any one of memo, log, audio, ch1/event or ch1/normal rejects the tree; ch3 and config
// may be missing.
TEST_P(CatalogueValidity, RecorderTreeNeedsItsFiveFolders) {
    card.removeFolder(GetParam().removed);
    open();
    if (GetParam().valid) {
        EXPECT_EQ(catalogue.GetCardFolder(), card.root());
        EXPECT_TRUE(prompts.allTexts().empty());
    } else {
        EXPECT_EQ(catalogue.GetCardFolder(), "");
        EXPECT_EQ(prompts.allTexts(), Names{"Invalid drive recorder folder."});
        // A rejected card leaves no folder and no lists behind.
        EXPECT_TRUE(catalogue.lists().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CatalogueValidity,
                         ::testing::Values(ValidityCase{"NoMemo", "memo", false},
                                           ValidityCase{"NoLog", "log", false},
                                           ValidityCase{"NoAudio", "audio", false},
                                           ValidityCase{"NoCh1Event", "ch1/event", false},
                                           ValidityCase{"NoCh1Normal", "ch1/normal", false},
                                           ValidityCase{"NoCh3", "ch3", true},
                                           ValidityCase{"NoConfig", "config", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Folder names match in any case, but the listed paths keep the case found on disk.
TEST_F(CatalogueScan, UpperCaseFoldersAreTheSameTree) {
    std::filesystem::rename(card.folder("ch1"), card.folder("CH1"));
    std::filesystem::rename(card.folder("memo"), card.folder("MEMO"));
    const CatalogueLists& lists = open();
    EXPECT_EQ(catalogue.GetCardFolder(), card.root());
    EXPECT_EQ(lists.eventPaths.size(), 3u);
    EXPECT_NE(lists.eventPaths[0].find("/CH1/event/"), std::string::npos);
    EXPECT_EQ(lists.memoPaths.size(), 2u);
}

// Emptying these four folders shows a prompt, yet the card is still opened and scanned.
TEST_F(CatalogueScan, TreeWithoutFilesSaysSoAndStillScans) {
    for (const char* folder : {"ch1/event", "ch1/normal", "memo", "log"})
        card.emptyFolder(folder);
    const CatalogueLists& lists = open();
    EXPECT_EQ(prompts.allTexts(), Names{"No recorded file."});
    EXPECT_EQ(catalogue.GetCardFolder(), card.root());
    // Channel 2 still holds recordings: the fallback lists them.
    EXPECT_EQ(fileNames(lists.eventPaths), Names{"0004,2012.05.01.10.21.40.vdd"});
}

TEST_F(CatalogueScan, EventsFallBackToChannel2ThenChannel3) {
    card.emptyFolder("ch1/event");
    const CatalogueLists& lists = open();
    // Sorted by path: the marker in ch1/normal comes before ch2/event.
    EXPECT_EQ(fileNames(lists.eventPaths),
              (Names{"0006,2012.05.01.10.30.40.edx", "0004,2012.05.01.10.21.40.vdd"}));
    EXPECT_NE(lists.eventPaths[1].find("/ch2/event/"), std::string::npos);

    // With ch2/event empty as well, the second event row comes from ch3.
    card.emptyFolder("ch2/event");
    // A rescan of the same folder, without reopening it.
    catalogue.ScanCatalogue();
    EXPECT_NE(catalogue.lists().eventPaths[1].find("/ch3/event/"), std::string::npos);
}

// Renames marker 6 to carry event 4's time, so the marker's key now appears inside that event's
// path.
TEST_F(CatalogueScan, MarkerWhoseKeyIsInAnEventPathIsSkipped) {
    std::string marker = card.entryFile("ch1/normal", 6, ".edx");
    // Give the marker the time of event 4: its key is now part of that event's path.
    std::filesystem::rename(marker, card.folder("ch1/normal/0012,2012.05.01.10.21.40.edx"));
    EXPECT_EQ(fileNames(open().eventPaths),
              (Names{"0004,2012.05.01.10.21.40.vdd", "0007,2012.05.01.10.35.30.vdd"}));
}

// Shortens event 7's data to 20 bytes, event 4's index to 5 bytes and memo 11 to 29 bytes.
TEST_F(CatalogueScan, ShortFilesAreDeletedAsTheChecksSay) {
    std::string shortData = card.entryFile("ch1/event", 7, ".vdd");
    std::string itsIndex = card.entryFile("ch1/event", 7, ".vdx");
    std::string shortIndex = card.entryFile("ch1/event", 4, ".vdx");
    std::string memo = card.entryFile("memo", 11, ".jpg");
    card.truncateTo(shortData, 20);
    card.truncateTo(shortIndex, 5);
    card.truncateTo(memo, 29);
    const CatalogueLists& lists = open();
    // Event 7 drops out, while event 4 stays listed even though its index is deleted.
    EXPECT_EQ(fileNames(lists.eventPaths),
              (Names{"0004,2012.05.01.10.21.40.vdd", "0006,2012.05.01.10.30.40.edx"}));
    Names deleted = catalogue.damagedFiles().deleted;
    std::sort(deleted.begin(), deleted.end());
    // Sorted by path, the deleted files are event 4's index, event 7's data and index, then the
    // memo, which also leaves one memo row.
    EXPECT_EQ(deleted, (Names{shortIndex, shortData, itsIndex, memo}));
    for (const std::string& path : {shortData, itsIndex, shortIndex, memo})
        EXPECT_FALSE(isRegularFile(path)) << path;
    EXPECT_EQ(lists.memoPaths.size(), 1u);
}

struct EventTypeCase {
    const char* name;
    int code;
    const char* text;
};

void PrintTo(const EventTypeCase& c, std::ostream* out) {
    *out << c.name;
}

class CatalogueEventType : public CatalogueScan,
                           public ::testing::WithParamInterface<EventTypeCase> {};

// The code is the byte 49 after the comment marker FF FE of the first frame record (record
// offset 2), i.e. the trigger byte of its frame header; a marker's is its byte 7.
TEST_P(CatalogueEventType, TypeComesFromTheTriggerByte) {
    // Writes the same code into event 4's data at offset 51 (record offset 2 plus 49) and into
    // marker 6 at offset 7.
    card.setByte(card.entryFile("ch1/event", 4, ".vdd"), 2 + 49, uint8_t(GetParam().code));
    card.setByte(card.entryFile("ch1/normal", 6, ".edx"), 7, uint8_t(GetParam().code));
    const CatalogueLists& lists = open();
    // Rows 0 and 2 are event 4 and the marker, so both sources must give the same text.
    EXPECT_EQ(lists.eventRows[0].detail, GetParam().text);
    EXPECT_EQ(lists.eventRows[2].detail, GetParam().text);
}

// Each single code in this table has its own text; 3, which combines two of them, and 64 both give
// an empty detail.
INSTANTIATE_TEST_SUITE_P(Cases, CatalogueEventType,
                         ::testing::Values(EventTypeCase{"GSensor", 1, "G-Sensor"},
                                           EventTypeCase{"Switch", 2, "Switch"},
                                           EventTypeCase{"RdDetect", 4, "RD Detect"},
                                           EventTypeCase{"AccSwitch", 8, "ACC Switch"},
                                           EventTypeCase{"BatteryOff", 16, "Battery Off"},
                                           EventTypeCase{"BackMotion", 32, "Backward Motion"},
                                           EventTypeCase{"Combined", 3, ""},
                                           EventTypeCase{"Unknown", 64, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CatalogueScan, MarkerOfAnotherLengthHasCodeZero) {
    std::string marker = card.entryFile("ch1/normal", 6, ".edx");
    // One extra byte is enough to give the marker a length other than the expected one.
    test::writeFile(marker, test::readFile(marker) + "x");
    EXPECT_EQ(open().eventRows[2].detail, "Normal");
}

// A removable volume with a crash found and an Ok answer: one prompt, one crash check, one disk
// check, and the card still opens.
TEST_F(CatalogueScan, RemovableCardIsCheckedForCrashedFilesFirst) {
    test::FixedDevices removable(true);
    CardCatalogue onCard(texts, ui, prompts, removable, loadedKind);
    ui.crashFound = true;
    prompts.answers["RunCheckDisk"] = Answer::Ok;
    // The trailing slash is dropped: the stored folder equals the root without it.
    onCard.openCard(card.root() + "/", true);
    ASSERT_EQ(prompts.prompts.size(), 1u);
    EXPECT_EQ(ui.crashChecks, 1);
    EXPECT_EQ(prompts.allTexts(),
              Names{"Crashed files are detected in sd card. do you want to run checkdisk ?"});
    EXPECT_EQ(ui.checkDisks, 1);
    EXPECT_EQ(onCard.GetCardFolder(), card.root());
    EXPECT_EQ(onCard.lists().eventPaths.size(), 3u);
}

// Opening without the check, as the command line does.
TEST_F(CatalogueScan, OpeningWithoutTheCheckSkipsIt) {
    test::FixedDevices removable(true);
    CardCatalogue onCard(texts, ui, prompts, removable, loadedKind);
    onCard.openCard(card.root(), false);
    EXPECT_EQ(ui.crashChecks, 0);
    EXPECT_EQ(onCard.GetCardFolder(), card.root());
}

TEST_F(CatalogueScan, SetIniValuesAreRead) {
    // CARPULSETYPE=7 is expected to read back as -1, and USECHANNEL2=0 turns index 1 off while
    // index 0 keeps its 1.
    test::writeFile(card.folder("config/set.ini"),
                    "[SET]\r\nCARPULSETYPE=7\r\nUSECHANNEL2=0\r\nUSECHANNEL3=0\r\n");
    open();
    EXPECT_EQ(catalogue.carPulseType(), -1);
    EXPECT_EQ(catalogue.useChannel(0), 1);
    EXPECT_EQ(catalogue.useChannel(1), 0);
    test::writeFile(card.folder("config/set.ini"), "[SET]\r\nCARPULSETYPE=3\r\n");
    // The rescan reads set.ini again, so the rewritten value 3 shows up.
    catalogue.ScanCatalogue();
    EXPECT_EQ(catalogue.carPulseType(), 3);
}

// Normal files on channel 1 only, each 20 s long (last record 19 s after its start).
struct NormalCardCase {
    const char* name;
    std::vector<int> startOffsets;  // seconds after 10:20:30, or after 10:59:30 with hour
    bool aroundHour;
    Names rows;
};

void PrintTo(const NormalCardCase& c, std::ostream* out) {
    *out << c.name;
}

class NormalGroupsOnCard : public ::testing::TestWithParam<NormalCardCase> {
  protected:
    NormalGroupsOnCard() { test::setTimeZone("KST-9"); }
};

// Writes only channel 0 recordings without audio, one per offset, numbered from 1.
TEST_P(NormalGroupsOnCard, GroupsFollowGapsCountAndHour) {
    test::TempDir dir;
    samplecard::SampleCardOptions options;
    samplecard::CardPlan plan;
    SYSTEMTIME base =
        GetParam().aroundHour ? samplecard::makeLocalTime(2012, 5, 1, 10, 59, 30) : options.start;
    int number = 1;
    for (int offset : GetParam().startOffsets) {
        samplecard::PlannedRecording recording;
        recording.entryNumber = number++;
        recording.start = samplecard::localTimeAt(samplecard::localMillisOf(base) + offset * 1000);
        recording.channels = {0};
        recording.audio = false;
        plan.recordings.push_back(recording);
    }
    ASSERT_TRUE(samplecard::writeCard(dir.path(), plan, options));
    test::RecordingUi ui;
    test::ScriptedPrompts prompts;
    test::FixedDevices devices(false);
    std::atomic<LoadedKind> loadedKind{LoadedKind::None};
    LanguageTable texts;
    CardCatalogue catalogue(texts, ui, prompts, devices, loadedKind);
    catalogue.openCard(dir.path(), false);
    Names rows;
    for (const NormalGroupRow& row : catalogue.lists().normalRows)
        rows.push_back(row.row.number + " " + row.row.detail);
    EXPECT_EQ(rows, GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NormalGroupsOnCard,
    ::testing::Values(
        // 19 s of frames + a 10 s gap: the next file starts 29 s later.
        NormalCardCase{"TenSecondGapJoins", {0, 29}, false, {"1 [2] 49 Sec"}},
        NormalCardCase{"ElevenSecondGapSplits", {0, 30}, false, {"1 [1] 20 Sec", "2 [1] 20 Sec"}},
        NormalCardCase{"SeventhFileSplits",
                       {0, 20, 40, 60, 80, 100, 120},
                       false,
                       {"1 [6] 2 Min", "7 [1] 20 Sec"}},
        // 10:59:30, 10:59:50, 11:00:09: the last starts the hour; 11:00:10 would not.
        NormalCardCase{"HourBoundarySplits", {0, 20, 39}, true, {"1 [2] 40 Sec", "3 [1] 20 Sec"}},
        NormalCardCase{"JustAfterTheHourJoins", {0, 20, 40}, true, {"1 [3] 1 Min"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dl

// The load flows on a sample card: what each outcome leaves loaded, the messages the user
// sees, the log flow's time-order check and previews, and the loading dialog's results.
#include "playback/LoadFlows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "catalogue/CardCatalogue.h"
#include "catalogue/CardFixture.h"
#include "platform/TextCodec.h"
#include "playback/ViewerSession.h"
#include "samplecard/SampleCard.h"

namespace dl::test {
namespace {

// Answers the flows as a window would, cancelling the dialog of one entry when told.
class FlowUi : public LoadingUi {
  public:
    LoadResult runLoading(EntryLoading& dialog) override {
        ++dialogs;
        if (dialog.mode() == cancelMode && dialog.entryIndex() == cancelEntry) dialog.cancel();
        return LoadingUi::runLoading(dialog);
    }
    void clearLogChecks() override { ++checksCleared; }

    int cancelMode = -1;
    int cancelEntry = -1;
    int dialogs = 0;
    int checksCleared = 0;
};

class LoadFlowsTest : public testing::Test {
  protected:
    LoadFlowsTest() {
        setTimeZone("KST-9");
        if (!writeTwoLogCard(root)) ADD_FAILURE();
        catalogue.openCard(root, false);
        session.setLoadingUi(&ui);
    }
    const CatalogueLists& lists() const { return catalogue.lists(); }
    // The event rows whose path contains text.
    int eventRow(const std::string& text) const {
        for (size_t i = 0; i < lists().eventRows.size(); ++i)
            if (containsIgnoreCase(lists().eventRows[i].path, text)) return int(i);
        ADD_FAILURE() << "no event row " << text;
        return -1;
    }

    TempDir dir;
    std::string root = dir.file("card");
    AppContext app;
    std::atomic<LoadedKind>& loadedKind = app.loadedKind;
    RecordingUi catalogueUi;
    ScriptedPrompts prompts{app.texts};
    FixedDevices devices{false};
    CardCatalogue catalogue{app.texts, catalogueUi, prompts, devices, loadedKind};
    FlowUi ui;
    VirtualTimeSource time;
    ViewerSession session{app, prompts, time, {}};
    LoadedDrives& drives = session.drives();
    LoadFlows& flows = session.flows();
};

// One row per outcome of the event flow: what is loaded, current and shown afterwards.
struct EventFlowCase {
    const char* name;
    int rowCount;           // the first rows of: event 4, event 7, the marker
    int cancelEntry;        // -1: no cancel
    bool removeSecondData;  // the second row's data file is gone since the scan
    LoadResult result;
    int drivesLeft;
    int currentDrive;
    LoadedKind kindAfter;  // loadedKind starts at Normal
    const char* message;   // "" none
};

class EventFlow : public LoadFlowsTest, public testing::WithParamInterface<EventFlowCase> {};

TEST_P(EventFlow, LeavesWhatTheOutcomeSays) {
    const EventFlowCase& c = GetParam();
    ASSERT_GE(int(lists().eventRows.size()), 3);
    loadedKind = LoadedKind::Normal;
    ui.cancelMode = EntryLoading::kEventDrive;
    ui.cancelEntry = c.cancelEntry;
    const std::vector<int> ticked{eventRow("/0004,"), eventRow("/0007,"), eventRow(".edx")};
    if (c.removeSecondData) std::filesystem::remove(lists().eventRows[size_t(ticked[1])].path);
    const std::vector<int> rows(ticked.begin(), ticked.begin() + c.rowCount);
    EXPECT_EQ(session.load(CatalogueList::Event, lists(), rows), c.result);
    EXPECT_EQ(drives.driveCount(), c.drivesLeft);
    EXPECT_EQ(drives.currentDriveIndex(), c.currentDrive);
    EXPECT_EQ(loadedKind.load(), c.kindAfter);
    if (std::string(c.message).empty())
        EXPECT_TRUE(prompts.lines().empty());
    else
        EXPECT_EQ(prompts.lines(), std::vector<std::string>{c.message});
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EventFlow,
    testing::Values(EventFlowCase{"ThreeLoaded", 3, -1, false, LoadResult::Loaded, 3, 0,
                                  LoadedKind::Event, ""},
                    EventFlowCase{"CancelDuringSecond", 3, 1, false, LoadResult::Cancelled, 0, -1,
                                  LoadedKind::Normal, "EVENT File Loading: Event Loading Cancel"},
                    EventFlowCase{"RemovedDataFile", 3, -1, true, LoadResult::Failed, 0, -1,
                                  LoadedKind::Normal, "EVENT File Loading: Event Loading Error"},
                    EventFlowCase{"NothingTicked", 0, -1, false, LoadResult::NothingSelected, 0, -1,
                                  LoadedKind::Normal, "EVENT File Loading: No Event is selected"}),
    [](const testing::TestParamInfo<EventFlowCase>& info) { return info.param.name; });

TEST_F(LoadFlowsTest, ChannelOneOnlyEventStillLoads) {
    ASSERT_EQ(session.load(CatalogueList::Event, lists(), {eventRow("/0007,")}),
              LoadResult::Loaded);
    const CDriveRecInfo& drive = *drives.drive(0);
    EXPECT_EQ(drive.channel(0).fileCount(), 1);
    EXPECT_EQ(drive.driveKind(), RecordingKind::Event);
    EXPECT_EQ(drive.keyChannel(), 0);
    // The other cameras recorded nothing then: the normal folders give nothing either.
    EXPECT_EQ(drive.channel(1).fileCount() + drive.channel(2).fileCount(), 0);
    EXPECT_EQ(drives.currentDriveIndex(), 0);
}

TEST_F(LoadFlowsTest, MarkerDriveSpansTheMarkerTime) {
    ASSERT_EQ(session.load(CatalogueList::Event, lists(), {eventRow(".edx")}), LoadResult::Loaded);
    const CDriveRecInfo& drive = *drives.drive(0);
    // The sample card's marker lies 610 s after its first recording.
    const int64_t markerMs =
        samplecard::localMillisOf(samplecard::makeLocalTime(2012, 5, 1, 10, 30, 40));
    EXPECT_EQ(drive.beginMs(), markerMs - 15000);
    EXPECT_EQ(drive.endMs(), markerMs + 5000);
    for (int c = 0; c < 3; ++c)
        EXPECT_GT(drive.channel(c).fileCount(), 0) << c;
}

TEST_F(LoadFlowsTest, NormalGroupLoadsEveryFileOfTheGroupAndListsIt) {
    ASSERT_EQ(session.load(CatalogueList::Normal, lists(), {0}), LoadResult::Loaded);
    const CDriveRecInfo& drive = *drives.drive(0);
    EXPECT_EQ(drive.driveKind(), RecordingKind::Normal);
    EXPECT_EQ(drive.channel(0).fileCount(), lists().normalRows[0].fileCount);
    EXPECT_EQ(loadedKind.load(), LoadedKind::Normal);
    const std::vector<std::string> lines = flows.loadedEntryLines();
    ASSERT_EQ(lines.size(), 1u);
    // The same length as the group's row in the file list.
    EXPECT_EQ(lines[0], " 1,  2012.05.01 10:20:30 [" + lists().normalRows[0].row.detail + "]");
    EXPECT_EQ(lists().normalRows[0].row.detail, "1 Min");
}

TEST_F(LoadFlowsTest, MemosLoadWithoutAnyDialog) {
    ASSERT_EQ(session.load(CatalogueList::Memo, lists(), {0, 1}), LoadResult::Loaded);
    EXPECT_EQ(ui.dialogs, 0);
    EXPECT_EQ(loadedKind.load(), LoadedKind::Memo);
    const std::vector<std::string> lines = flows.loadedEntryLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], " 10,  2012.05.01 10:25:30  [5 sec]");
}

TEST_F(LoadFlowsTest, LogsOutOfTimeOrderLoadNothing) {
    ASSERT_EQ(lists().logRows.size(), 2u);
    EXPECT_EQ(session.load(CatalogueList::Log, lists(), {1, 0}), LoadResult::NotInTimeOrder);
    EXPECT_EQ(prompts.lines(), std::vector<std::string>{
                                   "LOG File Loading: Selected files are not time order. Please "
                                   "select again."});
    EXPECT_EQ(ui.checksCleared, 1);
    EXPECT_EQ(ui.dialogs, 0);
    EXPECT_TRUE(flows.logs().empty());
    EXPECT_EQ(loadedKind.load(), LoadedKind::None);
}

TEST_F(LoadFlowsTest, LogsInOrderLoadWithPreviewsOfTheirSpan) {
    ASSERT_EQ(session.load(CatalogueList::Log, lists(), {0, 1}), LoadResult::Loaded);
    EXPECT_EQ(loadedKind.load(), LoadedKind::Log);
    EXPECT_EQ(drives.loadedKind(), LoadedKind::Log);
    ASSERT_EQ(flows.logs().size(), 2u);
    EXPECT_GT(flows.logs()[1]->recordCount(), 0);
    EXPECT_EQ(ui.dialogs, 3);  // previews, then one per log
    for (int c = 0; c < 3; ++c) {
        EXPECT_FALSE(flows.preview(c).files().empty()) << c;
        for (const PreviewFile& file : flows.preview(c).files()) {
            EXPECT_GE(file.lastSeconds, flows.logBeginSeconds());
            EXPECT_LE(file.firstSeconds, flows.logEndSeconds());
        }
    }
    const std::regex line(R"( [0-9]+,  2012\.05\.01 [0-9:]{8} \[[0-9]+ (Sec|Min)\])");
    for (const std::string& text : flows.loadedEntryLines())
        EXPECT_TRUE(std::regex_match(text, line)) << text;
}

TEST_F(LoadFlowsTest, CancelledLogLoadDestroysTheLogs) {
    ui.cancelMode = EntryLoading::kLog;
    ui.cancelEntry = 0;
    EXPECT_EQ(session.load(CatalogueList::Log, lists(), {0, 1}), LoadResult::Cancelled);
    EXPECT_TRUE(flows.logs().empty());
    EXPECT_EQ(prompts.lines(), std::vector<std::string>{"LOG File Loading: Log Loading Cancel"});
}

// The dialog's result follows its status, however the cancel arrives.
struct DialogCase {
    const char* name;
    bool cancelButton;
    bool viewCancel;
    bool workerFails;
    LoadResult result;  // and the number the dialog's end reports
};

class DialogResult : public testing::TestWithParam<DialogCase> {};

TEST_P(DialogResult, FollowsTheStatus) {
    const DialogCase& c = GetParam();
    int endCode = 0;
    struct EndHost : NullWorkerHost {
        int* code = nullptr;
        void finished(int value) override { *code = value; }
    };
    EntryLoading dialog(EntryLoading::kPreview, 0, 1,
                        [&c](SharedLoadStatus& status, WorkerHost& host) {
                            host.setProgressPos(1);
                            if (c.workerFails) status = LoadStatus::Failed;
                        });
    if (c.cancelButton) dialog.cancel();
    EndHost host;
    host.code = &endCode;
    if (c.viewCancel) host.requestCancel();
    EXPECT_EQ(dialog.runBlocking(host), c.result);
    EXPECT_EQ(endCode, int(c.result));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DialogResult,
    testing::Values(DialogCase{"Done", false, false, false, LoadResult::Loaded},
                    DialogCase{"CancelButton", true, false, false, LoadResult::Cancelled},
                    DialogCase{"ViewCancel", false, true, false, LoadResult::Cancelled},
                    DialogCase{"WorkerFailed", false, false, true, LoadResult::Failed}),
    [](const testing::TestParamInfo<DialogCase>& info) { return info.param.name; });

TEST(DialogCaption, CountsEntriesFromOne) {
    LanguageTable texts;
    EntryLoading normal(EntryLoading::kNormalDrive, 1, 3, {});
    EntryLoading preview(EntryLoading::kPreview, 0, 1, {});
    EXPECT_EQ(normal.caption(texts), "NORMAL File Loading  [ 2 / 3 ]");
    EXPECT_EQ(preview.caption(texts), "Preview File Loading");
    EXPECT_TRUE(normal.hidden());
    EXPECT_FALSE(preview.hidden());
}

}  // namespace
}  // namespace dl::test

// The viewer session as the user meets it: the pictures each pane shows (read back from
// their stamps), the position, the information pane's file name, the log's pictures and
// graph, memos, stepping, and what stays loaded when the card goes while a load runs.
#include <gtest/gtest.h>

#include <cmath>

#include "SessionFixture.h"
#include "codec/CCodecJpg.h"
#include "export/loaded/StillStretch.h"
#include "formats/EntryName.h"
#include "platform/FileSearch.h"
#include "samplecard/SampleDrive.h"

namespace dl {
namespace {

using test::SessionFixture;

// The frame time each pane's picture shows (-1: blank or unreadable).
std::array<int64_t, 3> shownTimes(const SessionFixture& f, int64_t nearMs) {
    std::array<int64_t, 3> times{-1, -1, -1};
    for (int c = 0; c < 3; ++c) {
        const test::ShownPane& pane = f.panes.panes[size_t(c)];
        if (pane.stamp && pane.stamp->channel == c) times[size_t(c)] = pane.stamp->timeNear(nearMs);
    }
    return times;
}

std::array<int64_t, 3> currentFrameTimes(CDriveRecInfo& drive) {
    std::array<int64_t, 3> times{-1, -1, -1};
    for (int c = 0; c < 3; ++c)
        if (drive.channel(c).hasCurrentFrame())
            times[size_t(c)] = drive.channel(c).currentFrameMs();
    return times;
}

TEST(Session, GoingBackToADriveShowsItsOwnPicturesAndStills) {
    SessionFixture f;
    ASSERT_EQ(f.load(CatalogueList::Event, {test::kThreeChannelEvent, test::kSecondEvent}),
              LoadResult::Loaded);
    for (int i = 0; i < 12; ++i)
        f.session.Next();
    f.settle();
    CDriveRecInfo& first = f.drive();
    const std::array<int64_t, 3> firstShown = shownTimes(f, first.beginMs());
    EXPECT_EQ(firstShown, currentFrameTimes(first));

    f.session.selectDrive(1);
    f.settle();
    CDriveRecInfo& second = f.drive();
    ASSERT_NE(&second, &first);
    EXPECT_EQ(shownTimes(f, second.beginMs()), currentFrameTimes(second));

    f.session.selectDrive(0);
    f.settle();
    ASSERT_EQ(&f.drive(), &first);
    EXPECT_EQ(shownTimes(f, first.beginMs()), currentFrameTimes(first));
    // The still of the front camera is this drive's picture, not the other drive's.
    test::TempDir out;
    const std::string still = MakeStill(first, 0, out.path());
    ASSERT_FALSE(still.empty());
    const std::string bytes = test::readFile(still);
    CCodecJpg jpeg;
    ASSERT_TRUE(jpeg.Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    const auto stamp = samplecard::readPictureStamp(jpeg.GetPicture(), jpeg.width(), jpeg.height(),
                                                    size_t(jpeg.width()) * 3);
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->timeNear(first.beginMs()), first.channel(0).currentFrameMs());
}

TEST(Session, ChangingDeInterlaceChangesThePictureShown) {
    SessionFixture f;
    ASSERT_EQ(f.load(CatalogueList::Event, {test::kFieldEvent}), LoadResult::Loaded);
    f.session.setPictureOptions({0, 0});  // the fields woven as they are
    f.settle();
    const test::ShownPane woven = f.panes.panes[0];
    f.session.setPictureOptions({0, 2});  // blended
    f.settle();
    const test::ShownPane blended = f.panes.panes[0];
    ASSERT_TRUE(woven.picture && blended.picture);
    EXPECT_EQ(woven.frame.height, 480);
    EXPECT_NE(woven.digest, blended.digest);
    ASSERT_TRUE(woven.stamp && blended.stamp);
    EXPECT_EQ(woven.stamp->timeCode, blended.stamp->timeCode);
}

// Previous Frame goes back exactly one frame, through predicted frames and across a key
// frame, on every channel.
TEST(Session, PreviousFrameStepsExactlyOneFrameBack) {
    SessionFixture f;
    ASSERT_EQ(f.load(CatalogueList::Event, {test::kThreeChannelEvent}), LoadResult::Loaded);
    CDriveRecInfo& drive = f.drive();
    const int64_t begin = drive.beginMs();
    for (int i = 0; i < 15; ++i)
        f.session.Next();
    for (int frame = 14; frame >= 8; --frame) {
        f.session.Previous();
        f.settle();
        const int64_t expected = begin + frame * test::kFrameMs;
        EXPECT_EQ(shownTimes(f, begin), (std::array<int64_t, 3>{expected, expected, expected}))
            << "frame " << frame;
        EXPECT_EQ(f.session.clock().playTimeMs(), expected);
    }
}

struct EventNameCase {
    const char* name;
    CatalogueList list;
    int row;
    const char* eventName;
};

class EventNames : public testing::TestWithParam<EventNameCase> {};

TEST_P(EventNames, ThePanesNameTheRecordingsEvent) {
    SessionFixture f;
    ASSERT_EQ(f.load(GetParam().list, {GetParam().row}), LoadResult::Loaded);
    for (const test::ShownPane& pane : f.panes.panes) {
        ASSERT_TRUE(pane.picture);
        EXPECT_EQ(pane.frame.eventName, GetParam().eventName);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, EventNames,
                         testing::Values(EventNameCase{"Event", CatalogueList::Event, 0,
                                                       "G-Sensor"},
                                         EventNameCase{"Normal", CatalogueList::Normal, 0, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Session, ALogShowsEveryCamerasPictureOfItsRecord) {
    SessionFixture f;
    ASSERT_EQ(f.load(CatalogueList::Log, {0}), LoadResult::Loaded);
    f.session.selectLogRecord(0, 5);
    f.settle();
    const int64_t recordMs = f.session.logRecord(5)->time;
    for (int c = 0; c < 3; ++c) {
        const test::ShownPane& pane = f.panes.panes[size_t(c)];
        ASSERT_TRUE(pane.stamp) << c;
        EXPECT_EQ(pane.stamp->channel, c);
        const int64_t shownMs = pane.stamp->timeNear(recordMs);
        EXPECT_LE(shownMs, recordMs) << c;
        EXPECT_GT(shownMs, recordMs - test::kKeyFrameMs) << c;
    }
    // The seconds the recorder marked are flagged on the graph.
    int flagged = 0;
    for (const GSample& sample : f.session.graphSamples())
        flagged += sample.flagged ? 1 : 0;
    EXPECT_EQ(flagged, int(test::kMarkedLogSeconds.size()));
}

// Once stopped, however it is stopped, the log stays where it was: it never runs back.
struct LogStopCase {
    const char* name;
    std::function<void(ViewerSession&)> stop;
};

class LogStops : public testing::TestWithParam<LogStopCase> {};

TEST_P(LogStops, ThePlayedLogStaysWhereItStopped) {
    SessionFixture f;
    ASSERT_EQ(f.load(CatalogueList::Log, {0}), LoadResult::Loaded);
    f.session.Play();
    for (int i = 0; i < 4; ++i)
        f.session.logTick();
    ASSERT_EQ(f.session.currentLogRecord(), 4);
    GetParam().stop(f.session);
    const int stoppedAt = f.session.currentLogRecord();
    for (int i = 0; i < 3; ++i)
        f.session.logTick();
    EXPECT_NE(f.session.clock().playState(), CMgrPlayControl::kPlay);
    EXPECT_FALSE(f.session.clock().logTimerRunning());
    EXPECT_EQ(f.session.currentLogRecord(), stoppedAt);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LogStops,
    testing::Values(LogStopCase{"Stop", [](ViewerSession& s) { s.Stop(); }},
                    // The window's tool dialogs pause what plays before they open.
                    LogStopCase{"ToolDialog", [](ViewerSession& s) { s.Pause(); }},
                    LogStopCase{"SearchClick", [](ViewerSession& s) { s.selectLogRecord(0, 10); }},
                    LogStopCase{"GraphClick", [](ViewerSession& s) { s.gotoSample(20); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Session, AMemoShowsItsOwnTimeAndSound) {
    SessionFixture f;
    ASSERT_EQ(f.load(CatalogueList::Event, {0}), LoadResult::Loaded);
    ASSERT_EQ(f.load(CatalogueList::Memo, {0, 1}), LoadResult::Loaded);
    const std::string memo = f.session.flows().memos().at(0);
    const int64_t memoMs = GetFileStartTime(memo) * 1000;
    EXPECT_TRUE(f.panes.panes[0].picture);
    EXPECT_FALSE(f.panes.panes[1].picture);
    // Nothing of the drive stays: the position is the memo's own, read from its still.
    ASSERT_FALSE(f.positions.positions.empty());
    const FRAMEINFOVIDEO& position = f.positions.positions.back();
    EXPECT_EQ(samplecard::localMillisOf(position.time), memoMs);
    const samplecard::RoutePoint point = samplecard::sampleRoutePoint(memoMs);
    EXPECT_EQ(position.gpsValid, 1);
    EXPECT_EQ(position.speed, std::lround(point.speedKmh));
    EXPECT_NEAR(frameLatitude(position), point.latitudeDeg, 1e-4);
    EXPECT_EQ(f.view.playTimeMs, memoMs);
    EXPECT_FALSE(f.view.movingButtons);
    EXPECT_EQ(f.positions.details.entryName, fileNameOf(memo));
    // Its sound plays; Play plays it again.
    ASSERT_NE(f.memoSound(), nullptr);
    f.time.advance(500);
    f.memoSound()->advance();
    EXPECT_GT(f.memoSound()->playedSamples(), 0);
    f.session.Play();
    EXPECT_TRUE(f.session.memoSoundPlaying());
}

TEST(Session, ANormalGroupNamesTheFileItPlays) {
    SessionFixture f;
    ASSERT_EQ(f.load(CatalogueList::Normal, {test::kGappedGroup}), LoadResult::Loaded);
    const CDriveRecChannel& key = f.drive().channel(f.drive().keyChannel());
    ASSERT_EQ(key.fileCount(), 3);
    EXPECT_EQ(f.positions.details.entryName, fileNameOf(key.file(0).GetDataPath()));
    // Frame by frame across the boundary into the second file.
    f.session.seekTo(key.frameMs(0, key.file(0).frameCount() - 5));
    for (int i = 0; i < 10; ++i)
        f.session.Next();
    EXPECT_EQ(key.currentFile(), 1);
    EXPECT_EQ(f.positions.details.entryName, fileNameOf(key.file(1).GetDataPath()));
}

// A session over the session card (written once), opened through the catalogue, whose loads
// run through the given loading UI: the tests make the card go away from inside it.
struct OpenedSessionCard {
    explicit OpenedSessionCard(LoadingUi& loads) {
        session.setLoadingUi(&loads);
        catalogue.setLoadedContent(&session);
        catalogue.openCard(card.root(), false);
    }
    ~OpenedSessionCard() { catalogue.setLoadedContent(nullptr); }
    LoadResult loadEvents(const std::vector<int>& rows) {
        return session.load(CatalogueList::Event, catalogue.lists(), rows);
    }

    AppContext app;
    test::ScriptedPrompts prompts{app.texts};
    VirtualTimeSource time;
    test::RecordingUi ui;
    test::FixedDevices devices{false};
    CardCatalogue catalogue{app.texts, ui, prompts, devices, app.loadedKind};
    ViewerSession session{app, prompts, time, {}};
    SessionFixture card;
};

// The card goes while a load runs (the window's mount watch fires inside the loading
// dialog): the load is cancelled, and only after its workers ended is everything cleared.
TEST(Session, ClearingWhileALoadRunsWaitsForTheLoad) {
    struct RemovingLoads : LoadingUi {
        ViewerSession* session = nullptr;
        int dialogs = 0;
        LoadResult runLoading(EntryLoading& dialog) override {
            ++dialogs;
            if (dialogs == 2) session->destroyAll();
            return LoadingUi::runLoading(dialog);
        }
    };
    RemovingLoads loads;
    OpenedSessionCard opened(loads);
    ViewerSession& session = opened.session;
    loads.session = &session;
    EXPECT_EQ(opened.loadEvents({0, 1, 2}), LoadResult::Cancelled);
    EXPECT_EQ(loads.dialogs, 2);
    EXPECT_EQ(session.driveCount(), 0);
    EXPECT_EQ(session.currentDriveIndex(), -1);
    EXPECT_EQ(session.loadedKind(), LoadedKind::None);
}

// The card goes while the last drive's worker finishes: the load reports no success and
// leaves nothing loaded. During the load, nothing of the earlier content is reachable: a
// jump (a map click) touches no drive.
TEST(Session, ACardRemovedAsTheLoadEndsIsNoSuccess) {
    struct RemovingLoads : LoadingUi {
        ViewerSession* session = nullptr;
        int dialogs = 0;
        int removeAfterDialog = 0;
        std::vector<int> driveIndexAfterJump;
        LoadResult runLoading(EntryLoading& dialog) override {
            ++dialogs;
            session->clock().GotoVideo(0, 3);
            driveIndexAfterJump.push_back(session->currentDriveIndex());
            const LoadResult result = LoadingUi::runLoading(dialog);
            if (dialogs == removeAfterDialog) session->destroyAll();
            return result;
        }
    };
    RemovingLoads loads;
    OpenedSessionCard opened(loads);
    ViewerSession& session = opened.session;
    loads.session = &session;
    ASSERT_EQ(opened.loadEvents({0}), LoadResult::Loaded);
    ASSERT_EQ(session.loadedKind(), LoadedKind::Event);
    loads.dialogs = 0;
    loads.removeAfterDialog = 2;
    loads.driveIndexAfterJump.clear();
    EXPECT_EQ(opened.loadEvents({0, 1}), LoadResult::Cancelled);
    EXPECT_EQ(session.driveCount(), 0);
    EXPECT_EQ(session.loadedKind(), LoadedKind::None);
    EXPECT_EQ(opened.app.loadedKind.load(), LoadedKind::None);
    EXPECT_EQ(loads.driveIndexAfterJump, (std::vector<int>{-1, -1}));
}

}  // namespace
}  // namespace dl

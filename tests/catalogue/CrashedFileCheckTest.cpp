/*
 * Tests CrashedFileCheck and RecordedDataDeletion on a sample card. CrashedFileCheck walks the
 * card's folders stage by stage and stops at the first file that cannot be read.
 * RecordedDataDeletion empties the recording folders. The CrashCheck fixture fixes the time zone,
 * builds the card and runs the check on the card root. Its RecordingHost keeps the progress
 * ranges, the last position, each status text and the finish code.
 */
#include "catalogue/CrashedFileCheck.h"

#include <gtest/gtest.h>

#include "CardFixture.h"
#include "catalogue/RecordedDataDeletion.h"
#include "platform/FileSearch.h"
#include "platform/ProcessRunner.h"

namespace dl {
namespace {

class RecordingHost : public WorkerHost {
  public:
    // Only the high end of each range is kept; the deletion test expects exactly one range, equal
    // to the number of deleted files.
    void setProgressRange(int, int high) override { ranges.push_back(high); }
    void setProgressPos(int pos) override { lastPos = pos; }
    void setStatusText(const std::string& text) override { statusTexts.push_back(text); }
    void finished(int code) override { finishedCode = code; }

    std::vector<int> ranges;
    int lastPos = -1;
    std::vector<std::string> statusTexts;
    int finishedCode = -1;
};

class CrashCheck : public ::testing::Test {
  protected:
    CrashCheck() { test::setTimeZone("KST-9"); }
    CrashCheckResult run() { return CrashedFileCheck(texts, card.root()).run(host); }
    // A FIFO: a file that can be listed but never read.
    void makeUnreadable(const std::string& path) {
        // mkfifo must succeed, or a test would go on without the unreadable file it relies on.
        ASSERT_EQ(runProcess({"mkfifo", path}).exitCode, 0);
    }

    test::SampleCard card;
    LanguageTable texts;
    RecordingHost host;
};

TEST_F(CrashCheck, SoundCardWalksEveryStage) {
    CrashCheckResult result = run();
    EXPECT_FALSE(result.crashFound);
    // A sound card reaches stage 7, yet only six status texts appear: the settings stage seen in
    // UnreadableSettingsFileIsFoundLast adds none.
    EXPECT_EQ(result.stageReached, 7);
    EXPECT_TRUE(result.damaged.deleted.empty());
    EXPECT_EQ(host.finishedCode, kWorkerDone);
    EXPECT_EQ(host.statusTexts,
              (std::vector<std::string>{
                  "Check file validation - Audio", "Check file validation - Front",
                  "Check file validation - Interior", "Check file validation - Rear",
                  "Check file validation - Log", "Check file validation - Memo"}));
}

TEST_F(CrashCheck, FirstUnreadableFileEndsTheWalk) {
    // The audio event folder is walked at stage 1, so a FIFO there ends the walk before any
    // channel folder is read.
    std::string fifo = card.folder("audio/event/0099,2012.05.01.10.00.00.add");
    makeUnreadable(fifo);
    std::string tiny = card.folder("ch1/normal/0098,2012.05.01.10.00.00.vdd");
    test::writeFile(tiny, "abcd");
    CrashCheckResult result = run();
    EXPECT_TRUE(result.crashFound);
    EXPECT_EQ(result.stageReached, 1);
    EXPECT_EQ(result.crashedFile, fifo);
    // A crash still finishes with kWorkerDone; the crash shows only in the result, not in the
    // finish code.
    EXPECT_EQ(host.finishedCode, kWorkerDone);
    // No channel folder was read: the tiny file is still there.
    EXPECT_TRUE(isRegularFile(tiny));
}

TEST_F(CrashCheck, TinyRecordingFilesAreDeletedTinySettingsAreNot) {
    std::string tinyVideo = card.folder("ch1/normal/0098,2012.05.01.10.00.00.vdd");
    std::string tinyAudio = card.folder("audio/normal/0098,2012.05.01.10.00.00.adx");
    test::writeFile(tinyVideo, "abcd");
    test::writeFile(tinyAudio, "abcd");
    // A 4-byte settings file is not a recording, so unlike the tiny audio and video files it must
    // survive.
    test::writeFile(card.folder("config/set.ini"), "[S]\n");
    CrashCheckResult result = run();
    EXPECT_FALSE(result.crashFound);
    EXPECT_EQ(result.stageReached, 7);
    // Deleted paths are listed audio first and then channel 1, following the stage order.
    EXPECT_EQ(result.damaged.deleted, (std::vector<std::string>{tinyAudio, tinyVideo}));
    EXPECT_FALSE(isRegularFile(tinyVideo));
    EXPECT_TRUE(isRegularFile(card.folder("config/set.ini")));
}

TEST_F(CrashCheck, UnreadableSettingsFileIsFoundLast) {
    makeUnreadable(card.folder("config/broken.ini"));
    CrashCheckResult result = run();
    EXPECT_TRUE(result.crashFound);
    // Settings are checked at stage 7, after every recording folder.
    EXPECT_EQ(result.stageReached, 7);
}

TEST_F(CrashCheck, MissingFoldersCountNothing) {
    card.removeFolder("ch3");
    card.removeFolder("memo");
    // Removed channel and memo folders are not a crash, and the walk still finishes normally.
    EXPECT_FALSE(run().crashFound);
    EXPECT_EQ(host.finishedCode, kWorkerDone);
}

TEST_F(CrashCheck, CancelTurnsTheOutcomeIntoNoCrash) {
    host.requestCancel();
    CrashCheckResult result = run();
    // A cancelled run reports no crash and stage 7, so only the cancelled flag tells it apart from
    // a sound card.
    EXPECT_FALSE(result.crashFound);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.stageReached, 7);
    EXPECT_EQ(host.finishedCode, kWorkerCancelled);
}

TEST_F(CrashCheck, DeletionEmptiesTheTenFoldersAndKeepsConfig) {
    RecordedDataDeletion deletion(card.root());
    DeletionResult result = deletion.run(host);
    EXPECT_FALSE(result.deleted.empty());
    EXPECT_TRUE(result.failed.empty());
    // One range is set, with its high equal to the number of deleted files, and the position ends
    // at that number.
    EXPECT_EQ(host.ranges, std::vector<int>{int(result.deleted.size())});
    EXPECT_EQ(host.lastPos, int(result.deleted.size()));
    EXPECT_EQ(host.finishedCode, kWorkerDone);
    for (const char* folder :
         {"audio/event", "audio/normal", "ch1/event", "ch1/normal", "ch2/event", "ch2/normal",
          "ch3/event", "ch3/normal", "memo", "log"}) {
        // Each folder is kept but left empty, while config/set.ini outside the ten folders stays.
        EXPECT_TRUE(isFolder(card.folder(folder))) << folder;
        EXPECT_TRUE(findEntries(card.folder(folder), "*").empty()) << folder;
    }
    EXPECT_TRUE(isRegularFile(card.folder("config/set.ini")));
}

TEST_F(CrashCheck, CancelledDeletionStopsBeforeTheNextFile) {
    host.requestCancel();
    DeletionResult result = RecordedDataDeletion(card.root()).run(host);
    EXPECT_TRUE(result.cancelled);
    // Cancel is requested before the run, so not even the first file is deleted.
    EXPECT_TRUE(result.deleted.empty());
    EXPECT_EQ(host.finishedCode, kWorkerCancelled);
}

}  // namespace
}  // namespace dl

// drivlook-cli export-avi and stills on a card's event and log rows, read back by ffprobe.
#include <gtest/gtest.h>

#include <algorithm>

#include "CliEventCard.h"
#include "ExternalTools.h"

namespace dl {
namespace {

using test::TempDir;

// The CLI runs of these tests write into the card's output folder.
struct EventCard : test::CliEventCard {
    // The arguments are taken by value so that prepending the output option leaves the caller's
    // list untouched. The row selector travels separately and defaults to event row 0.
    test::CliResult run(const char* command, std::vector<std::string> arguments,
                        std::vector<std::string> row = {"--event", "0"}) {
        // The output folder goes first, ahead of the command's own options, so every run writes
        // into the card's output folder.
        arguments.insert(arguments.begin(), {"--out", out.path()});
        return CliEventCard::run(command, arguments, row);
    }
};

// The test asks for 30 fps, but each AVI's video stream is expected at 15/1 with 45 frames, which
// is three seconds. The audio is expected to decode to 3 × 8000 samples over the same span. One
// file is written per camera, named from the event's start time plus the camera suffix.
TEST(ExportAviCli, OneFilePerRecordedCamera) {
    EventCard event;
    test::CliResult result = event.run("export-avi", {"--fps", "30", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    nlohmann::json report = nlohmann::json::parse(result.out);
    EXPECT_EQ(report["files"],
              (std::vector<std::string>{event.out.file("20100503_120307_cam1.avi"),
                                        event.out.file("20100503_120307_rear.avi")}));
    EXPECT_EQ(report["message"], "AVI OK");
    // Each element of the JSON array is converted to a std::string path for probing.
    for (const std::string path : report["files"]) {
        nlohmann::json probe = test::probeStreams(path);
        nlohmann::json video = test::streamOfType(probe, "video");
        EXPECT_EQ(video["r_frame_rate"], "15/1");
        EXPECT_EQ(video["width"], 720);
        EXPECT_EQ(video["height"], 480);
        EXPECT_EQ(video["nb_read_frames"], "45");
        EXPECT_EQ(test::decodeAudioSamples(path).size(), 3u * 8000);
    }
    // The progress lines go to stderr, and the rear camera's line must reach 100%.
    EXPECT_NE(result.err.find("export-avi: Rear / converting 100%"), std::string::npos);
}

// A camera with no files is not an error: the run exits 0 and writes nothing. A "from" later than
// "to" exits 1 with the dialog's "AVI Error." text.
TEST(ExportAviCli, RefusalsComeWithTheDialogsMessages) {
    EventCard event;
    test::CliResult noCamera = event.run("export-avi", {"--cameras", "2"});
    EXPECT_EQ(noCamera.exitCode, 0) << "camera 2 has no files: nothing to write";
    test::CliResult bad =
        event.run("export-avi", {"--from", "2010.05.03 12:03:09", "--to", "2010.05.03 12:03:08"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("AVI Error."), std::string::npos) << bad.err;
    // The wildcard listing of the output folder must be empty, so neither refused run left a file
    // behind.
    EXPECT_EQ(findEntries(event.out.path(), "*").size(), 0u);
}

// Five pictures a second for two seconds on two cameras gives 5 × 2 × 2 = 20 stills. Names carry
// hundredths, so the last step is 08.00 + 9 × 0.20 s = 09.80. Camera 3's pictures carry the
// "_rear" suffix.
TEST(StillsCli, RateFiveOverTwoSecondsOfTwoCameras) {
    EventCard event;
    test::CliResult result = event.run("stills", {"--cameras", "1,3", "--fps", "5", "--seconds",
                                                  "2", "--from", "2010.05.03 12:03:08"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> names = event.writtenNames();
    ASSERT_EQ(names.size(), 20u);
    EXPECT_EQ(names.front(), "2010.05.03. 12.03.08.00_cam1.jpg");
    EXPECT_EQ(names.back(), "2010.05.03. 12.03.09.80_rear.jpg");
}

// With --current, one picture per camera is saved at the "from" moment instead of a series.
TEST(StillsCli, CurrentImagesAreThePicturesAtTheChosenMoment) {
    EventCard event;
    test::CliResult result =
        event.run("stills", {"--current", "--from", "2010.05.03 12:03:08", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(nlohmann::json::parse(result.out)["message"], "Save Jpeg OK");
    EXPECT_EQ(event.writtenNames(), (std::vector<std::string>{"2010.05.03. 12.03.08.00_cam1.jpg",
                                                              "2010.05.03. 12.03.08.00_rear.jpg"}));
}

// The card gets a log starting at 12:03:08 spanning 2 seconds. Exporting log row 0 must start at
// the log's start time and produce 2 × 5 = 10 frames per file. The audio must still be 2 × 8000
// samples.
TEST(ExportAviCli, LogRowWritesThePreviewPicturesOverTheLogSpan) {
    EventCard event;
    test::writeEventLog(event.card.path(), samplecard::makeLocalTime(2010, 5, 3, 12, 3, 8), 2);
    test::CliResult result = event.run("export-avi", {"--fps", "5", "--json"}, {"--log", "0"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    nlohmann::json report = nlohmann::json::parse(result.out);
    EXPECT_EQ(report["from"], "2010.05.03 12:03:08");
    ASSERT_EQ(report["files"].size(), 2u);
    for (const std::string path : report["files"]) {
        nlohmann::json video = test::streamOfType(test::probeStreams(path), "video");
        EXPECT_EQ(video["r_frame_rate"], "5/1");
        EXPECT_EQ(video["nb_read_frames"], "10") << "two seconds of the log span at 5 fps";
        EXPECT_EQ(test::decodeAudioSamples(path).size(), 2u * 8000) << "silence without audio";
    }
}

// Exit code 1 marks a row the card cannot supply. Exit code 2 marks a command line the CLI rejects
// outright: stills with no row, or stills with a log row.
TEST(ExportRowsCli, RowOutOfRangeOrMissingIsRefused) {
    EventCard event;
    EXPECT_EQ(event.run("export-avi", {}, {"--event", "3"}).exitCode, 1);
    EXPECT_EQ(event.run("export-avi", {}, {"--log", "0"}).exitCode, 1) << "the card has no log";
    EXPECT_EQ(event.run("stills", {}, {}).exitCode, 2) << "a row is required";
    EXPECT_EQ(event.run("stills", {}, {"--log", "0"}).exitCode, 2) << "stills take no log row";
    EXPECT_TRUE(event.writtenNames().empty());
}

// A single refusal case. The name becomes the test's name through the generator in the
// instantiation below.
struct NothingSavedCase {
    const char* name;
    std::vector<std::string> arguments;
};

class StillsNothingSaved : public testing::TestWithParam<NothingSavedCase> {};

// A still export that writes nothing says so, instead of "Save Jpeg OK".
TEST_P(StillsNothingSaved, IsAnErrorThatSaysWhy) {
    // Each case runs stills on event row 0 with only its own extra arguments.
    EventCard event;
    test::CliResult result = event.run("stills", GetParam().arguments);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("drivlook-cli: Save Jpeg Error No picture was saved: the chosen "
                              "cameras have no frame in the chosen time."),
              std::string::npos)
        << result.err;
    // The refusal must leave the output folder without any written picture.
    EXPECT_TRUE(event.writtenNames().empty());
}

// There are four cases: a "from" time after the recording, one before it, camera 2 without files,
// and that same camera with --current.
INSTANTIATE_TEST_SUITE_P(
    Cases, StillsNothingSaved,
    testing::Values(NothingSavedCase{"StretchAfterTheRecording", {"--from", "2010.05.03 12:10:00"}},
                    NothingSavedCase{"StretchBeforeTheRecording",
                                     {"--from", "2010.05.03 11:00:00"}},
                    NothingSavedCase{"CameraWithoutFiles", {"--cameras", "2"}},
                    NothingSavedCase{"CurrentCameraWithoutFiles", {"--cameras", "2", "--current"}}),
    [](const testing::TestParamInfo<NothingSavedCase>& info) { return info.param.name; });

// An empty --cameras value selects no camera, and the run exits 1 with that message.
TEST(StillsCli, NoCameraIsRefused) {
    EventCard event;
    test::CliResult result = event.run("stills", {"--cameras", ""});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("No selected camera."), std::string::npos) << result.err;
}

}  // namespace
}  // namespace dl

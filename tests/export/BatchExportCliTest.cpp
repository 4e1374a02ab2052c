// drivlook-cli export-batch as a user runs it on the sample card: every event becomes an MP4
// that ffprobe reads; a second run skips them all; an entry whose data file was cut short is
// listed as failed with its reason while the others are written; an output left incomplete
// by an interrupted run is redone; the telemetry formats are read back by their readers.
#include <gtest/gtest.h>

#include <filesystem>

#include "ExternalTools.h"
#include "catalogue/CardFixture.h"
#include "cli/RunCli.h"
#include "platform/FileSearch.h"
#include "samplecard/CodecPictures.h"

namespace dl {
namespace {

namespace fs = std::filesystem;

class ExportBatchCli : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        test::setTimeZone("UTC");
        card_ = new test::SampleCard(samplecard::smallPictureCard());
    }
    static void TearDownTestSuite() {
        delete card_;
        card_ = nullptr;
    }
    void SetUp() override { test::setTimeZone("UTC"); }

    nlohmann::json exportBatch(const std::string& card, std::vector<std::string> arguments,
                               int expectedExit = 0) {
        arguments.insert(arguments.begin(), {"--program-folder", DRIVLOOK_PROGRAM_DIR,
                                             "export-batch", card, "--out", out_.path(), "--json"});
        test::CliResult result =
            test::runCli("XDG_CONFIG_HOME=" + config_.path() + " TZ=UTC", arguments);
        EXPECT_EQ(result.exitCode, expectedExit) << result.err;
        return nlohmann::json::parse(result.out);
    }
    static std::vector<std::string> outputsOf(const nlohmann::json& entries) {
        std::vector<std::string> outputs;
        for (const nlohmann::json& entry : entries)
            outputs.push_back(entry["output"]);
        return outputs;
    }
    // Every entry the folder holds, hidden ones too.
    std::vector<std::string> folderContents() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& item : fs::directory_iterator(out_.path()))
            names.push_back(item.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static inline test::SampleCard* card_ = nullptr;
    test::TempDir out_, config_;
};

TEST_F(ExportBatchCli, EveryEventBecomesAnMp4AndASecondRunSkipsThem) {
    nlohmann::json first = exportBatch(card_->root(), {"--events", "all", "--format", "mp4"});
    const std::vector<std::string> written = outputsOf(first["written"]);
    // The sample card's events: entry 4 (three cameras, MPEG-4), 7 (front only, JPEG) and
    // the event marked inside normal entry 6, in list order.
    ASSERT_EQ(written.size(), 3u) << first.dump(2);
    EXPECT_EQ(fileNameOf(written[0]), "event_0004_2012-05-01_10-21-40.mp4");
    EXPECT_EQ(fileNameOf(written[1]), "event_0007_2012-05-01_10-35-30.mp4");
    EXPECT_EQ(fileNameOf(written[2]), "event_0006_2012-05-01_10-30-40.mp4");
    EXPECT_TRUE(first["skipped"].empty());
    EXPECT_TRUE(first["failed"].empty());
    for (const std::string& path : written) {
        SCOPED_TRACE(path);
        const nlohmann::json video = test::streamOfType(test::probeStreams(path), "video");
        ASSERT_FALSE(video.is_null());
        EXPECT_EQ(video["codec_name"], "h264");
        EXPECT_GT(std::stoi(video["nb_read_frames"].get<std::string>()), 10);
    }
    EXPECT_EQ(folderContents().size(), 3u) << "no temporary names are left";

    nlohmann::json second = exportBatch(card_->root(), {"--events", "all", "--format", "mp4"});
    EXPECT_TRUE(second["written"].empty());
    EXPECT_EQ(outputsOf(second["skipped"]), written);
}

TEST_F(ExportBatchCli, ACutDataFileFailsWithItsReasonWhileTheOthersAreWritten) {
    test::TempDir copy;
    fs::copy(card_->root(), copy.path(), fs::copy_options::recursive);
    // The first event's front data file loses its second half.
    const std::string data = card_->entryFile("ch1/event", 4, ".vdd");
    const std::string cut = copy.path() + data.substr(card_->root().size());
    fs::resize_file(cut, fs::file_size(cut) / 2);

    nlohmann::json result = exportBatch(copy.path(), {"--events", "all", "--format", "mp4"}, 1);
    ASSERT_EQ(result["failed"].size(), 1u) << result.dump(2);
    const nlohmann::json& failed = result["failed"][0];
    EXPECT_EQ(failed["row"], 0);
    EXPECT_NE(failed["reason"].get<std::string>().find(fileNameOf(cut) + " is cut short"),
              std::string::npos)
        << failed["reason"];
    ASSERT_EQ(result["written"].size(), 2u);
    for (const nlohmann::json& entry : result["written"])
        EXPECT_FALSE(test::probeStreams(entry["output"]).is_null()) << entry["output"];
    EXPECT_FALSE(isRegularFile(failed["output"])) << "no output for the damaged entry";
}

TEST_F(ExportBatchCli, AnOutputLeftIncompleteIsRedoneAndCompleteOnesAreKept) {
    nlohmann::json first = exportBatch(card_->root(), {"--events", "0,1", "--format", "csv"});
    ASSERT_EQ(first["written"].size(), 2u) << first.dump(2);
    const std::string kept = first["written"][0]["output"];
    const std::string redone = first["written"][1]["output"];
    // An interrupted run: the second output never got its final name, its temporary one
    // holds half a file.
    fs::remove(redone);
    const std::string partial = out_.file("." + fileNameOf(redone) + ".partial");
    fs::create_directories(partial);
    test::writeFile(partial + "/" + fileNameOf(redone), "time,lat");

    nlohmann::json second = exportBatch(card_->root(), {"--events", "0,1", "--format", "csv"});
    EXPECT_EQ(outputsOf(second["skipped"]), std::vector<std::string>{kept});
    EXPECT_EQ(outputsOf(second["written"]), std::vector<std::string>{redone});
    EXPECT_FALSE(fs::exists(partial));
    const nlohmann::json rows = test::csvRows(redone);
    ASSERT_GT(rows.size(), 10u);
    EXPECT_EQ(rows[0][0], "time");
}

struct FormatCase {
    const char* format;
    const char* suffix;  // "-avi", "-stills": a folder per entry
};
class ExportBatchFormats : public ExportBatchCli, public testing::WithParamInterface<FormatCase> {};

// Each format of a normal entry and an event, read back where a reader exists.
TEST_P(ExportBatchFormats, TheNormalAndEventEntriesAreWritten) {
    const FormatCase& row = GetParam();
    nlohmann::json result =
        exportBatch(card_->root(), {"--events", "1", "--normal", "0", "--format", row.format});
    ASSERT_EQ(result["written"].size(), 2u) << result.dump(2);
    for (const nlohmann::json& entry : result["written"]) {
        const std::string output = entry["output"];
        SCOPED_TRACE(output);
        const std::string suffix = row.suffix;
        EXPECT_EQ(output.substr(output.size() - suffix.size()), suffix);
        if (suffix[0] == '-') {
            ASSERT_TRUE(isFolder(output));
            EXPECT_FALSE(findEntries(output, "*").empty());
        } else if (suffix == ".gpx" || suffix == ".kml") {
            EXPECT_FALSE(test::kmlLayerNames(output).empty());
        } else {
            ASSERT_TRUE(isRegularFile(output));
        }
    }
    EXPECT_EQ(fileNameOf(result["written"][1]["output"]).rfind("normal_0001_", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Formats, ExportBatchFormats,
                         testing::Values(FormatCase{"avi", "-avi"}, FormatCase{"stills", "-stills"},
                                         FormatCase{"gpx", ".gpx"}, FormatCase{"kml", ".kml"}),
                         [](const testing::TestParamInfo<FormatCase>& info) {
                             return std::string(info.param.format);
                         });

}  // namespace
}  // namespace dl

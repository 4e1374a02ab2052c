// drivlook-cli export-mp4 --redact as a user runs it: a plate-like patch moving across the
// front camera of a sample card, marked once at the start of the recording, is hidden in
// the exported frames (read back by ffmpeg) wherever it goes, the rest of the picture is
// the plain export's, a post that hides the patch for a moment is run through or reported,
// and the file's note lists what was hidden beside the sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "CliEventCard.h"
#include "ExternalTools.h"
#include "PlateEventCard.h"
#include "platform/FileSearch.h"
#include "redact/TracksFile.h"
#include "samplecard/CodecPictures.h"
#include "samplecard/MovingPlate.h"
#include "samplecard/SampleCard.h"

namespace dl {
namespace {

constexpr int kWidth = 720, kHeight = 480;
constexpr int kSeconds = 6;
constexpr int kRate = 15;

struct PlateCard {
    test::TempDir card, out, config;
    std::string env = "XDG_CONFIG_HOME=" + config.path() + " TZ=UTC-9";
    samplecard::MovingPlate plate;
    int64_t startMs = 0;

    explicit PlateCard(std::optional<int> postX,
                       const samplecard::MovingPlate& drawn = samplecard::MovingPlate{}) {
        test::setTimeZone("UTC-9");
        plate = drawn;
        plate.postX = postX;
        auto start = test::writePlateEventCard(card.path(), plate, kSeconds, kRate);
        EXPECT_TRUE(start);
        startMs = start.value_or(0);
    }
    RedactBox truthAt(int64_t timeMs) const {
        samplecard::PlateBox box = plate.boxAt(timeMs);
        return {box.x, box.y, box.width, box.height};
    }
    // One followed box, set on the plate at the recording's first frame.
    std::string tracksFile() const {
        RedactTracks tracks{{{0, true, RedactShape::Box, {{startMs, truthAt(startMs)}}, {}}}};
        std::string path = out.file("tracks.json");
        std::string error;
        EXPECT_TRUE(writeTracksFile(path, tracks, error)) << error;
        return path;
    }
    test::CliResult exportMp4(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--program-folder", DRIVLOOK_PROGRAM_DIR, "export-mp4",
                                             card.path(), "--event", "0", "--cameras", "1"});
        return test::runCli(env, arguments);
    }
};

// The longest run of marked places (gaps of a few places bridged): first and count.
std::pair<int, int> longestRun(const std::vector<bool>& marked) {
    int best = 0, bestFirst = 0, first = -1, last = -1;
    for (int i = 0; i <= int(marked.size()); ++i) {
        bool on = i < int(marked.size()) && marked[size_t(i)];
        if (on && first >= 0 && i - last <= 4) {
            last = i;
        } else if (on) {
            first = last = i;
        }
        if (first >= 0 && (i == int(marked.size()) || (!on && i - last > 4))) {
            if (last - first + 1 > best) best = last - first + 1, bestFirst = first;
            first = -1;
        }
    }
    return {bestFirst, best};
}

// Where a region was hidden: the block of rows and columns in which many pixels differ
// plainly between two frames, in the band the plate moves through (the encoder's scattered
// differences elsewhere make no such block).
RedactBox changedBox(const std::string& plain, const std::string& hidden) {
    const int top = 240, bottom = 380;
    std::vector<int> perColumn(kWidth), perRow(kHeight);
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < kWidth; ++x) {
            size_t at = size_t(y) * kWidth + size_t(x);
            if (std::abs(int(uint8_t(plain[at])) - int(uint8_t(hidden[at]))) < 24) continue;
            ++perColumn[size_t(x)];
            ++perRow[size_t(y)];
        }
    std::vector<bool> columns(kWidth), rows(kHeight);
    for (int x = 0; x < kWidth; ++x)
        columns[size_t(x)] = perColumn[size_t(x)] >= 6;
    for (int y = 0; y < kHeight; ++y)
        rows[size_t(y)] = perRow[size_t(y)] >= 12;
    auto [left, width] = longestRun(columns);
    auto [upper, height] = longestRun(rows);
    return {left, upper, width, height};
}

// The share of the plate's pixels in sight (not behind the post) that differ plainly.
double hiddenShare(const PlateCard& card, const std::string& plain, const std::string& hidden,
                   const RedactBox& truth) {
    int changed = 0, seen = 0;
    for (int y = truth.y; y < truth.y + truth.height; ++y)
        for (int x = truth.x; x < truth.x + truth.width; ++x) {
            if (card.plate.postX && x >= *card.plate.postX &&
                x < *card.plate.postX + card.plate.postWidth)
                continue;
            size_t at = size_t(y) * kWidth + size_t(x);
            ++seen;
            changed += std::abs(int(uint8_t(plain[at])) - int(uint8_t(hidden[at]))) >= 24;
        }
    return seen ? double(changed) / seen : 1.0;
}

struct Comparison {
    std::vector<double> overlaps;      // per frame: of the hidden area with the plate
    std::vector<double> hiddenShares;  // per frame: of the plate's pixels in sight
    double outsidePsnr = 0;            // of everything away from the plate, all frames
};

Comparison compare(const PlateCard& card, const std::string& plainPath,
                   const std::string& hiddenPath) {
    std::vector<std::string> plain = test::decodeVideoFramesGrey(plainPath, kWidth, kHeight);
    std::vector<std::string> hidden = test::decodeVideoFramesGrey(hiddenPath, kWidth, kHeight);
    EXPECT_EQ(plain.size(), size_t(kSeconds * kRate));
    EXPECT_EQ(hidden.size(), plain.size());
    Comparison result;
    double squares = 0;
    size_t count = 0;
    for (size_t frame = 0; frame < std::min(plain.size(), hidden.size()); ++frame) {
        RedactBox truth = card.truthAt(card.startMs + int64_t(frame) * 1000 / kRate);
        result.overlaps.push_back(overlapOf(changedBox(plain[frame], hidden[frame]), truth));
        result.hiddenShares.push_back(hiddenShare(card, plain[frame], hidden[frame], truth));
        // Away from the plate: more than a macroblock beyond it.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                if (x >= truth.x - 16 && x < truth.x + truth.width + 16 && y >= truth.y - 16 &&
                    y < truth.y + truth.height + 16)
                    continue;
                size_t at = size_t(y) * kWidth + size_t(x);
                double d = double(uint8_t(plain[frame][at])) - double(uint8_t(hidden[frame][at]));
                squares += d * d;
                ++count;
            }
    }
    double mse = count ? squares / double(count) : 0;
    result.outsidePsnr = mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99;
    return result;
}

double shareAtLeast(const std::vector<double>& values, double least) {
    size_t good = 0;
    for (double value : values)
        good += value >= least;
    return values.empty() ? 0 : double(good) / double(values.size());
}

TEST(RedactExport, APlateMarkedOnceIsHiddenAllTheWayAndNothingElseChanges) {
    PlateCard card(std::nullopt);
    std::string plain = card.out.file("plain.mp4"), hidden = card.out.file("hidden.mp4");
    test::CliResult first = card.exportMp4({"--out", plain});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    test::CliResult second =
        card.exportMp4({"--out", hidden, "--redact", card.tracksFile(), "--json"});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    nlohmann::json report = nlohmann::json::parse(second.out);
    EXPECT_EQ(report["message"], "MP4 OK");
    EXPECT_EQ(report["redaction"]["losses"].size(), 0u) << report.dump(2);
    ASSERT_EQ(report["redaction"]["hidden"].size(), 1u);
    EXPECT_EQ(report["redaction"]["hidden"][0]["camera"], 1);
    EXPECT_EQ(report["redaction"]["hidden"][0]["from"], "2010.05.03 12:03:07.000");
    EXPECT_EQ(report["redaction"]["hidden"][0]["tracks"], 1);

    Comparison result = compare(card, plain, hidden);
    EXPECT_GE(shareAtLeast(result.overlaps, 0.7), 0.98);
    EXPECT_GE(result.outsidePsnr, 40.0);

    // The file's note: the sources with their digests, then what was hidden.
    std::string comment = test::probeFormat(hidden)["tags"]["comment"];
    size_t sources = comment.find("Sources (SHA-256):\n");
    size_t redacted = comment.find("Redacted (blur):\ncamera 1, 2010.05.03 12:03:07.000 - ");
    EXPECT_NE(sources, std::string::npos) << comment;
    EXPECT_NE(redacted, std::string::npos) << comment;
    EXPECT_LT(sources, redacted);
    EXPECT_NE(comment.find(", 1 track"), std::string::npos) << comment;
}

TEST(RedactExport, APostHidingThePlateForAMomentIsRunThroughOrReported) {
    PlateCard card(330);
    auto post = card.plate.hiddenStretch();
    ASSERT_TRUE(post);
    std::string plain = card.out.file("plain.mp4"), hidden = card.out.file("hidden.mp4");
    ASSERT_EQ(card.exportMp4({"--out", plain}).exitCode, 0);
    test::CliResult result = card.exportMp4(
        {"--out", hidden, "--redact", card.tracksFile(), "--redact-style", "pixelate", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    nlohmann::json losses = nlohmann::json::parse(result.out)["redaction"]["losses"];
    Comparison comparison = compare(card, plain, hidden);
    // Any miss is at the post.
    bool lostForGood = false;
    for (const nlohmann::json& loss : losses) {
        auto lostMs = parseRedactTime(loss["lost"]);
        ASSERT_TRUE(lostMs);
        EXPECT_GE(*lostMs, post->first) << loss.dump();
        EXPECT_LE(*lostMs, post->second) << loss.dump();
        lostForGood = lostForGood || loss["regained"] != true;
    }
    // Away from the post the region overlaps the plate; at the post it hides what can be
    // seen of the plate; unless the plate was reported lost there.
    std::vector<double> away, atPost;
    for (size_t frame = 0; frame < comparison.overlaps.size(); ++frame) {
        int64_t timeMs = card.startMs + int64_t(frame) * 1000 / kRate;
        if (timeMs >= post->first && timeMs <= post->second)
            atPost.push_back(comparison.hiddenShares[frame]);
        else if (!lostForGood || timeMs < post->first)
            away.push_back(comparison.overlaps[frame]);
    }
    EXPECT_GE(shareAtLeast(away, 0.7), 0.98);
    if (!lostForGood) {
        EXPECT_GE(shareAtLeast(atPost, 0.8), 0.98) << losses.dump();
    }
    EXPECT_GE(comparison.outsidePsnr, 40.0);
    std::string comment = test::probeFormat(hidden)["tags"]["comment"];
    EXPECT_NE(comment.find("Redacted (pixelation):\ncamera 1, "), std::string::npos) << comment;
}

struct FileCase {
    const char* name;
    const char* command;
    std::vector<std::string> arguments;
    const char* pattern;   // the files written
    const char* metadata;  // the command that prints a file's comment
};

class RedactFileExports : public testing::TestWithParam<FileCase> {};

// The AVI export and the stills hide the plate in each picture they write (read back by
// ffmpeg), leave the rest as the plain export has it, and say what they hid in the comment.
TEST_P(RedactFileExports, HideThePlateInEveryPicture) {
    const FileCase& c = GetParam();
    PlateCard card(std::nullopt);
    std::string tracks = card.tracksFile();
    test::TempDir plainFolder, hiddenFolder;
    auto run = [&](const std::string& folder, bool hide) {
        std::vector<std::string> arguments{"--program-folder",
                                           DRIVLOOK_PROGRAM_DIR,
                                           c.command,
                                           card.card.path(),
                                           "--event",
                                           "0",
                                           "--cameras",
                                           "1",
                                           "--out",
                                           folder};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        if (hide) arguments.insert(arguments.end(), {"--redact", tracks});
        test::CliResult result = test::runCli(card.env, arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        std::vector<std::string> files = findEntries(folder, c.pattern);
        std::sort(files.begin(), files.end());
        return files;
    };
    std::vector<std::string> plain = run(plainFolder.path(), false);
    std::vector<std::string> hidden = run(hiddenFolder.path(), true);
    ASSERT_FALSE(hidden.empty());
    ASSERT_EQ(plain.size(), hidden.size());
    std::vector<std::string> plainFrames, hiddenFrames;
    for (size_t i = 0; i < plain.size(); ++i) {
        for (std::string& frame : test::decodeVideoFramesGrey(plain[i], kWidth, kHeight))
            plainFrames.push_back(std::move(frame));
        for (std::string& frame : test::decodeVideoFramesGrey(hidden[i], kWidth, kHeight))
            hiddenFrames.push_back(std::move(frame));
    }
    ASSERT_GE(hiddenFrames.size(), 4u);
    ASSERT_EQ(plainFrames.size(), hiddenFrames.size());
    for (size_t frame = 0; frame < hiddenFrames.size(); ++frame) {
        // The region is where the plate is: the changed block overlaps one of the plate's
        // places in the recording's frames (the pictures written follow them).
        RedactBox changed = changedBox(plainFrames[frame], hiddenFrames[frame]);
        double best = 0;
        for (int64_t t = card.startMs; t < card.startMs + kSeconds * 1000; t += 1000 / kRate)
            best = std::max(best, overlapOf(changed, card.truthAt(t)));
        EXPECT_GE(best, 0.7) << "picture " << frame;
        // Away from the region (beyond the coder's 16-pixel blocks) nothing changed.
        int differing = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                if (x >= changed.x - 16 && x < changed.x + changed.width + 16 &&
                    y >= changed.y - 16 && y < changed.y + changed.height + 16)
                    continue;
                size_t at = size_t(y) * kWidth + size_t(x);
                differing += std::abs(int(uint8_t(plainFrames[frame][at])) -
                                      int(uint8_t(hiddenFrames[frame][at]))) > 2;
            }
        EXPECT_EQ(differing, 0) << "picture " << frame;
    }
    test::CommandResult comment =
        test::runCommand(std::string(c.metadata) + " " + test::shellQuote(hidden.front()));
    EXPECT_NE(comment.out.find("Sources (SHA-256):"), std::string::npos) << comment.out;
    EXPECT_NE(comment.out.find("Redacted (blur):"), std::string::npos) << comment.out;
    EXPECT_NE(comment.out.find("camera 1, 2010.05.03 12:03:0"), std::string::npos) << comment.out;
}

INSTANTIATE_TEST_SUITE_P(
    Files, RedactFileExports,
    testing::Values(FileCase{"Avi",
                             "export-avi",
                             {"--fps", "5"},
                             "*.avi",
                             "ffprobe -v error -show_entries format_tags=comment -of "
                             "default=nw=1:nk=1"},
                    FileCase{"Stills",
                             "stills",
                             {"--seconds", "3", "--fps", "2"},
                             "*.jpg",
                             "exiftool -a -b -Comment"}),
    [](const testing::TestParamInfo<FileCase>& info) { return info.param.name; });

// The cascades find a plate the sample-card writer draws as the plate cascade knows them
// (dark characters on a light plate); the suggestion, written as a tracks file, is what the
// export hides.
TEST(RedactExport, APlateFoundBySuggestionIsHidden) {
    PlateCard card(std::nullopt, test::cascadePlate());
    std::string suggestions = card.out.file("suggestions.json");
    test::CliResult found = test::runCli(
        card.env, {"--program-folder", DRIVLOOK_PROGRAM_DIR, "find-redactions", card.card.path(),
                   "--event", "0", "--every", "1000", "--out", suggestions, "--json"});
    ASSERT_EQ(found.exitCode, 0) << found.err;
    nlohmann::json report = nlohmann::json::parse(found.out);
    EXPECT_NE(report["notice"].get<std::string>().find("Detection only suggests"),
              std::string::npos);
    ASSERT_GE(report["suggestions"].size(), 1u) << report.dump(2);
    nlohmann::json first = report["suggestions"][0];
    EXPECT_EQ(first["kind"], "plate");
    EXPECT_EQ(first["camera"], 1);
    EXPECT_EQ(first["time"], "2010.05.03 12:03:07.000");
    RedactBox box{first["x"], first["y"], first["w"], first["h"]};
    EXPECT_GE(overlapOf(box, card.truthAt(card.startMs)), 0.4);

    RedactTracks tracks;
    std::string error;
    ASSERT_TRUE(readTracksFile(suggestions, tracks, error)) << error;
    ASSERT_EQ(tracks.tracks.size(), report["suggestions"].size());
    std::string plain = card.out.file("plain.mp4"), hidden = card.out.file("hidden.mp4");
    ASSERT_EQ(card.exportMp4({"--out", plain}).exitCode, 0);
    test::CliResult exported = card.exportMp4({"--out", hidden, "--redact", suggestions});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    Comparison comparison = compare(card, plain, hidden);
    EXPECT_GE(shareAtLeast(comparison.hiddenShares, 0.9), 0.98);
}

// "Hide position and time": the exported picture differs from the plain one only where the
// time stamp (bottom middle) and the position lines (top right) were, and the file's note
// names no file by its time.
TEST(RedactExport, HidingPositionAndTimeLeavesThemOutOfPictureAndNote) {
    PlateCard card(std::nullopt);
    std::string plain = card.out.file("plain.mp4"), hidden = card.out.file("hidden.mp4");
    ASSERT_EQ(card.exportMp4({"--out", plain}).exitCode, 0);
    test::CliResult result = card.exportMp4({"--out", hidden, "--hide-position-and-time"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> plainFrames = test::decodeVideoFramesGrey(plain, kWidth, kHeight);
    std::vector<std::string> hiddenFrames = test::decodeVideoFramesGrey(hidden, kWidth, kHeight);
    ASSERT_EQ(plainFrames.size(), hiddenFrames.size());
    ASSERT_FALSE(plainFrames.empty());
    const std::string& a = plainFrames[10];
    const std::string& b = hiddenFrames[10];
    int timeBand = 0, positionLines = 0, elsewhere = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            size_t at = size_t(y) * kWidth + size_t(x);
            if (std::abs(int(uint8_t(a[at])) - int(uint8_t(b[at]))) < 48) continue;
            if (y >= kHeight - 40 && x >= kWidth / 2 - 120 && x < kWidth / 2 + 120)
                ++timeBand;
            else if (y >= 16 && y < 80 && x >= kWidth - 240)
                ++positionLines;
            else
                ++elsewhere;
        }
    EXPECT_GT(timeBand, 100);
    EXPECT_GT(positionLines, 100);
    EXPECT_LT(elsewhere, 20);

    std::string comment = test::probeFormat(hidden)["tags"]["comment"];
    EXPECT_NE(comment.find("Sources (SHA-256):\n"), std::string::npos) << comment;
    EXPECT_NE(comment.find("  ch1/event/*.vdd\n"), std::string::npos) << comment;
    EXPECT_EQ(comment.find("2010.05.03"), std::string::npos) << comment;
}

struct HiddenTimeCase {
    const char* name;
    const char* command;
    bool outIsFolder;
};

class RedactHidingTime : public testing::TestWithParam<HiddenTimeCase> {};

// With regions hidden and "Hide position and time", the note of the MP4 and of the AVI
// names no time: the files by folder only, the hidden stretch counted from the export's
// start, no note on the times.
TEST_P(RedactHidingTime, TheNoteNamesNoTime) {
    const HiddenTimeCase& c = GetParam();
    PlateCard card(std::nullopt);
    std::string tracks = card.tracksFile();
    std::string out = c.outIsFolder ? card.out.path() : card.out.file("hidden.mp4");
    test::CliResult result =
        test::runCli(card.env, {"--program-folder", DRIVLOOK_PROGRAM_DIR, c.command,
                                card.card.path(), "--event", "0", "--cameras", "1", "--out", out,
                                "--redact", tracks, "--hide-position-and-time"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> files =
        findEntries(card.out.path(), c.outIsFolder ? "*.avi" : "*.mp4");
    ASSERT_EQ(files.size(), 1u);
    // The AVI export's own name for the file holds no time either.
    if (c.outIsFolder) EXPECT_EQ(std::filesystem::path(files[0]).filename(), "recording_cam1.avi");
    // No tag of the file or its streams names the day.
    nlohmann::json format = test::probeFormat(files[0]);
    EXPECT_FALSE(format["tags"].contains("creation_time")) << format.dump(2);
    for (const nlohmann::json& stream : test::probeStreams(files[0])["streams"])
        EXPECT_EQ(stream.value("tags", nlohmann::json::object()).dump().find("2010"),
                  std::string::npos)
            << stream.dump(2);
    std::string comment = format["tags"]["comment"];
    EXPECT_NE(comment.find("  ch1/event/*.vdd\n"), std::string::npos) << comment;
    EXPECT_NE(comment.find("Redacted (blur):\ncamera 1, +0:00.000 - +0:05."), std::string::npos)
        << comment;
    EXPECT_EQ(comment.find("2010"), std::string::npos) << comment;
    EXPECT_EQ(comment.find("times"), std::string::npos) << comment;
}

INSTANTIATE_TEST_SUITE_P(Files, RedactHidingTime,
                         testing::Values(HiddenTimeCase{"Mp4", "export-mp4", false},
                                         HiddenTimeCase{"Avi", "export-avi", true}),
                         [](const testing::TestParamInfo<HiddenTimeCase>& info) {
                             return info.param.name;
                         });

// Every tag exiftool reads from a still, but the file system's, as "Group:Tag=value" lines.
std::string stillTags(const std::string& path) {
    test::CommandResult result = test::runCommand("exiftool -j -a -G1 " + test::shellQuote(path));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    nlohmann::json parsed = nlohmann::json::parse(result.out, nullptr, false);
    if (!parsed.is_array() || parsed.empty()) return {};
    std::string text;
    for (const auto& [key, value] : parsed[0].items())
        if (key.rfind("System:", 0) != 0 && key.rfind("ExifTool:", 0) != 0 && key != "SourceFile")
            text +=
                key + "=" + (value.is_string() ? value.get<std::string>() : value.dump()) + "\n";
    return text;
}

// Stills of a stretch with "Hide position and time" are numbered instead of named by their
// time, and nothing exiftool reads in them names the day, the time or a position; the
// plain stills name the day (the check would see it).
TEST(RedactExport, StillsHidingPositionAndTimeAreNumberedAndNameNoTime) {
    PlateCard card(std::nullopt);
    std::string tracks = card.tracksFile();
    test::TempDir plain, hidden;
    auto stills = [&](const std::string& folder, bool hide) {
        std::vector<std::string> arguments{"--program-folder",
                                           DRIVLOOK_PROGRAM_DIR,
                                           "stills",
                                           card.card.path(),
                                           "--event",
                                           "0",
                                           "--cameras",
                                           "1",
                                           "--seconds",
                                           "2",
                                           "--fps",
                                           "2",
                                           "--out",
                                           folder,
                                           "--redact",
                                           tracks};
        if (hide) arguments.push_back("--hide-position-and-time");
        test::CliResult result = test::runCli(card.env, arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        std::vector<std::string> files = findEntries(folder, "*.jpg");
        std::sort(files.begin(), files.end());
        return files;
    };
    std::vector<std::string> plainStills = stills(plain.path(), false);
    std::vector<std::string> hiddenStills = stills(hidden.path(), true);
    ASSERT_EQ(hiddenStills.size(), 4u);
    ASSERT_EQ(plainStills.size(), 4u);
    // The plain stills are named by their time and carry the recorder's frame header (its
    // time and position, in binary) as a comment of their own.
    EXPECT_NE(plainStills[0].find("2010.05.03. 12.03.0"), std::string::npos) << plainStills[0];
    EXPECT_EQ(stillTags(plainStills[0]).find("File:Comment=Sources (SHA-256)"), std::string::npos);
    for (size_t i = 0; i < hiddenStills.size(); ++i) {
        EXPECT_EQ(std::filesystem::path(hiddenStills[i]).filename(),
                  "still_000" + std::to_string(i + 1) + "_cam1.jpg");
        std::string tags = stillTags(hiddenStills[i]);
        EXPECT_NE(tags.find("File:Comment=Sources (SHA-256)"), std::string::npos) << tags;
        EXPECT_NE(tags.find("  ch1/event/*.vdd"), std::string::npos) << tags;
        EXPECT_NE(tags.find("Redacted (blur):\ncamera 1, +0:0"), std::string::npos) << tags;
        for (const char* named : {"2010", "12:03", "GPS", "Date"})
            EXPECT_EQ(tags.find(named), std::string::npos) << named << " in\n" << tags;
    }
}

struct BadTracks {
    const char* name;
    std::string text;
    const char* message;
};

class RedactExportRefuses : public testing::TestWithParam<BadTracks> {};

// A file that is no tracks file stops the export before anything is written.
TEST_P(RedactExportRefuses, ABadTracksFileWithItsFault) {
    test::CliEventCard card;
    std::string tracks = card.out.file("tracks.json");
    if (!GetParam().text.empty()) test::writeFile(tracks, GetParam().text);
    std::string out = card.out.file("event.mp4");
    test::CliResult result = card.run("export-mp4", {"--out", out, "--redact", tracks});
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(out));
}

INSTANTIATE_TEST_SUITE_P(
    Files, RedactExportRefuses,
    testing::Values(BadTracks{"Missing", "", "tracks.json: no such file"},
                    BadTracks{"NotJson", "tracks", "tracks.json: not a JSON document"},
                    BadTracks{"BadCamera",
                              R"({"tracks": [{"camera": 0, "follow": false, "shape": "box",
                                  "keys": [{"time": "2010.05.03 12:03:07.000",
                                            "x": 1, "y": 1, "w": 9, "h": 9}]}]})",
                              "tracks.json: tracks[0].camera: must be 1, 2 or 3"}),
    [](const testing::TestParamInfo<BadTracks>& info) { return info.param.name; });

}  // namespace
}  // namespace dl

// drivlook-cli evidence-pack and verify as a user runs them on a sample card: the pack read
// back by sha256sum, openssl, pdftotext, ffprobe and unzip; verify naming what was changed,
// removed or added; a pack that fails or is cancelled leaves nothing; the card unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>

#include "ExternalTools.h"
#include "cli/RunCli.h"
#include "common/TestSupport.h"
#include "platform/FileSearch.h"
#include "platform/FolderWalk.h"
#include "platform/Sha256.h"
#include "samplecard/CodecPictures.h"
#include "samplecard/SampleCard.h"
#include "samplecard/SampleTiles.h"

namespace dl {
namespace {

namespace fs = std::filesystem;

// The card's first event (entry 4, 10:21:40 to 10:21:50, all three cameras) is triggered
// at 10:21:47; the packs take four seconds around it.
constexpr const char* kFrom = "2012.05.01 10:21:45";
// The end second counts, so 10:21:45 through 10:21:48 is the four seconds the MP4 duration test
// expects as 4.0 s.
constexpr const char* kTo = "2012.05.01 10:21:48";
// The trigger moment. The report and the JSON "event" field must show it, with ".000" added, both
// for this stretch and for the whole event in the last test.
constexpr const char* kEventTime = "2012.05.01 10:21:47";

// Maps each regular file's path, relative to folder, to its SHA-256. A file that cannot be read
// maps to "unreadable". Two maps compare equal only if the same relative paths exist with the same
// digests, so any file added, removed or altered shows as a difference.
std::map<std::string, std::string> digestsBelow(const std::string& folder) {
    std::map<std::string, std::string> digests;
    for (const std::string& relative : walkRegularFiles(folder).files)
        digests[relative] = sha256OfFile(joinPath(folder, relative)).value_or("unreadable");
    return digests;
}

// One pack is built once for the whole suite and read by every test. Tests that need another pack
// or must alter one work in their own TempDir, so the shared pack and the card stay as built.
class EvidencePack : public testing::Test {
  protected:
    // The order matters. The time zone is set first, then the card is made, then its digests are
    // taken before any CLI run. That way TheCardsFilesAreUnchanged compares against the card
    // exactly as generated, before any pack could touch it.
    static void SetUpTestSuite() {
        // The CLI runs with TZ=UTC (see env), so the kFrom and kTo strings name the same moments
        // for the card generator and for the CLI.
        test::setTimeZone("UTC");
        folder_ = new test::TempDir;
        samplecard::makeSampleCard(card(), samplecard::smallPictureCard());
        *cardBefore_ = digestsBelow(card());
        // The shared pack is made with --json: its output carries the fingerprint, event and
        // eventMs fields that several tests compare against.
        result_ = new test::CliResult(pack({"--out", packFolder(), "--json"}));
        // The output is parsed only on success: a failed run's output need not be JSON, and SetUp
        // then reports its stderr instead.
        if (result_->exitCode == 0) json_ = nlohmann::json::parse(result_->out);
    }
    static void TearDownTestSuite() {
        delete result_;
        delete folder_;
        result_ = nullptr;
        folder_ = nullptr;
    }
    // Every test reads the shared pack. If building it failed, each test stops here with the CLI's
    // stderr rather than failing later on missing files.
    void SetUp() override { ASSERT_EQ(result_->exitCode, 0) << result_->err; }

    static std::string card() { return folder_->file("card"); }
    static std::string packFolder() { return folder_->file("pack"); }
    // Config and data homes point into the suite's temp folder. The signing key and settings are
    // therefore created there, not in the user's home, and all packs of the suite share one key.
    static std::string env() {
        return "TZ=UTC XDG_CONFIG_HOME=" + folder_->file("config") +
               " XDG_DATA_HOME=" + folder_->file("data");
    }
    // Prepends --program-folder so the CLI finds its program files in the build tree. Callers pass
    // only the subcommand and its options.
    static test::CliResult cli(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--program-folder", DRIVLOOK_PROGRAM_DIR});
        return test::runCli(env(), arguments);
    }
    // evidence-pack CARD --event 0 over the four seconds, with more arguments.
    static test::CliResult pack(std::vector<std::string> arguments) {
        // The fixed part goes first. Callers append --out, --json, --map and the like, which then
        // follow the stretch options.
        arguments.insert(arguments.begin(),
                         {"evidence-pack", card(), "--event", "0", "--from", kFrom, "--to", kTo});
        return cli(arguments);
    }
    static std::string inPack(const std::string& relative) {
        return joinPath(packFolder(), relative);
    }
    // The output of a shell command line (a pipeline reads its own input).
    static std::string shell(const std::string& command) {
        // The parentheses run the whole command line, pipeline included, as one subshell. Only its
        // stdout is returned; the exit code is dropped.
        return test::runCommand("(" + command + ")").out;
    }

    // Suite-wide state set in SetUpTestSuite and read by every test; result_ and folder_ are freed
    // in TearDownTestSuite.
    static inline test::TempDir* folder_ = nullptr;
    static inline test::CliResult* result_ = nullptr;
    static inline nlohmann::json json_;
    // Allocated at static initialisation, so SetUpTestSuite can assign through it before any test
    // runs.
    static inline auto* cardBefore_ = new std::map<std::string, std::string>;
};

// The originals folder must hold the event's files for all three cameras and audio, plus
// config/set.ini and exactly one log file. Every file in it, listed or not, must equal the card's
// file at the same relative path.
TEST_F(EvidencePack, OriginalsAreTheCardsFilesOfTheStretchByteForByte) {
    // Entry 4 of each channel's event folder, each as its .vdx/.vdd (audio .adx/.add) pair, all
    // starting 10:21:40.
    const std::vector<std::string> expected = {"ch1/event/0004,2012.05.01.10.21.40.vdx",
                                               "ch1/event/0004,2012.05.01.10.21.40.vdd",
                                               "ch2/event/0004,2012.05.01.10.21.40.vdx",
                                               "ch2/event/0004,2012.05.01.10.21.40.vdd",
                                               "ch3/event/0004,2012.05.01.10.21.40.vdx",
                                               "ch3/event/0004,2012.05.01.10.21.40.vdd",
                                               "audio/event/0004,2012.05.01.10.21.40.adx",
                                               "audio/event/0004,2012.05.01.10.21.40.add",
                                               "config/set.ini"};
    std::vector<std::string> originals = walkRegularFiles(inPack("originals")).files;
    for (const std::string& relative : expected)
        EXPECT_NE(std::find(originals.begin(), originals.end(), relative), originals.end())
            << relative;
    // Exactly one file under log/ is copied. Its name is not fixed here, only that a single log
    // comes along with the stretch.
    EXPECT_EQ(std::count_if(originals.begin(), originals.end(),
                            [](const std::string& path) { return path.rfind("log/", 0) == 0; }),
              1);
    // Walks the pack's originals rather than the expected list, so an unlisted extra copy is also
    // compared against the card.
    for (const std::string& relative : originals)
        EXPECT_EQ(test::readFile(joinPath(inPack("originals"), relative)),
                  test::readFile(joinPath(card(), relative)))
            << relative;
}

TEST_F(EvidencePack, Sha256sumChecksEveryFileOfThePack) {
    test::CliResult check =
        test::runCommand("cd " + test::shellQuote(packFolder()) + " && sha256sum -c SHA256SUMS");
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    const size_t files = walkRegularFiles(packFolder()).files.size();
    const std::string ok = ": OK\n";
    size_t oks = 0;
    // Counts each ": OK\n" once, resuming the search one character past the last match.
    for (size_t at = check.out.find(ok); at != std::string::npos; at = check.out.find(ok, at + 1))
        ++oks;
    // SHA256SUMS and its .sig sit in the pack but cannot list themselves, so every other file must
    // have an OK line. For example, 15 files in the pack means 13 OK lines.
    EXPECT_EQ(oks, files - 2) << check.out;  // all but the list and its signature
    // Spot-checks that the generated files, not just the originals, are in the list.
    for (const char* listed : {"report.pdf", "README.txt", "signer.pub", "video/cameras.mp4"})
        EXPECT_NE(check.out.find(std::string(listed) + ": OK"), std::string::npos) << listed;
}

TEST_F(EvidencePack, OpensslVerifiesTheSignatureWithTheKeyInThePack) {
    // With -rawin, pkeyutl checks the signature over SHA256SUMS's bytes as they are, so one extra
    // byte in the list is enough to fail it.
    const std::string verify =
        "openssl pkeyutl -verify -pubin -inkey signer.pub -rawin -in SHA256SUMS -sigfile "
        "SHA256SUMS.sig";
    test::CliResult good =
        test::runCommand("cd " + test::shellQuote(packFolder()) + " && " + verify);
    EXPECT_EQ(good.exitCode, 0) << good.out << good.err;
    EXPECT_NE(good.out.find("Signature Verified Successfully"), std::string::npos) << good.out;
    // The fingerprint the command printed (and the report shows) is the key's.
    EXPECT_EQ(shell("openssl pkey -pubin -in " + test::shellQuote(inPack("signer.pub")) +
                    " -outform DER | sha256sum | cut -c1-64"),
              json_["fingerprint"].get<std::string>() + "\n");
    // A list changed after signing fails.
    test::TempDir other;
    // A separate folder with the real key and signature but a list with one newline appended, so
    // the signature no longer matches its list.
    for (const char* name : {"signer.pub", "SHA256SUMS.sig"})
        fs::copy_file(inPack(name), other.file(name));
    test::writeFile(other.file("SHA256SUMS"), test::readFile(inPack("SHA256SUMS")) + "\n");
    test::CliResult bad =
        test::runCommand("cd " + test::shellQuote(other.path()) + " && " + verify);
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_NE(bad.out.find("Signature Verification Failure"), std::string::npos) << bad.out;
}

TEST_F(EvidencePack, TheSigningKeyIsMadeOnceInTheUsersDataFolder) {
    // The key lives under XDG_DATA_HOME, which env() points into the suite folder. Masking with
    // perms::all drops the file-type bits, leaving the mode, which must be owner read and write
    // only (0600).
    const std::string key = folder_->file("data/drivlook/evidence-signing-key.pem");
    ASSERT_TRUE(isRegularFile(key));
    EXPECT_EQ(fs::status(key).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    test::TempDir out;
    // A second pack into a fresh folder must report the same fingerprint, which shows the existing
    // key was reused rather than a new one made.
    test::CliResult again = pack({"--out", out.file("second/"), "--json"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(nlohmann::json::parse(again.out)["fingerprint"], json_["fingerprint"]);
}

TEST_F(EvidencePack, TheReportShowsTheEventsTimeItsPlaceAndEveryHash) {
    // Label and value are searched as one blank-free string, e.g.
    // "Eventmoment(recorderclock)2012.05.0110:21:47". This matches however the PDF spaces them, as
    // long as both are on the same line.
    const std::string text = test::pdfText(inPack("report.pdf"));
    EXPECT_EQ(json_["event"], std::string(kEventTime) + ".000");
    for (const std::string expected :
         {std::string("Event moment (recorder clock)") + kEventTime,
          std::string("Clock against GPS"), std::string("Position"), std::string("Event 4"),
          json_["fingerprint"].get<std::string>()})
        EXPECT_NE(text.find(test::withoutBlanks(expected)), std::string::npos) << expected;
    // The place: where the sample drive was at the trigger.
    const std::string raw =
        shell("pdftotext -layout " + test::shellQuote(inPack("report.pdf")) + " -");
    std::smatch place;
    ASSERT_TRUE(std::regex_search(raw, place, std::regex(R"(([0-9.]+) N, ([0-9.]+) E)"))) << raw;
    // The printed place is checked against where the generated drive was at the eventMs the CLI
    // reported. The 2e-4 degree tolerance, about 20 m of latitude, absorbs the report's rounding.
    const int64_t eventMs = json_["eventMs"].get<int64_t>();
    const samplecard::RoutePoint truth = samplecard::sampleRoutePoint(eventMs);
    EXPECT_NEAR(std::stod(place[1]), truth.latitudeDeg, 2e-4);
    EXPECT_NEAR(std::stod(place[2]), truth.longitudeDeg, 2e-4);
    // Every file written before the report, with its digest, on one line.
    const std::string lines = test::withoutBlanks(raw);
    for (const ManifestEntry& entry : parseManifest(test::readFile(inPack("SHA256SUMS")))) {
        if (entry.relative == "report.pdf") continue;
        EXPECT_NE(lines.find(entry.sha256 + entry.relative), std::string::npos) << entry.relative;
    }
    EXPECT_GE(test::pdfPageCount(inPack("report.pdf")), 4);
}

TEST_F(EvidencePack, ANormalRowsPackHoldsItsEventMarker) {
    test::TempDir out;
    // Normal row 1 over 10:30:55–10:30:58 falls in the file starting 10:30:50. The pack must also
    // bring the .edx marker file that starts 10:30:40, and every copy must be byte-identical.
    test::CliResult result =
        cli({"evidence-pack", card(), "--normal", "1", "--from", "2012.05.01 10:30:55", "--to",
             "2012.05.01 10:30:58", "--out", out.file("pack")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    for (const char* relative :
         {"ch1/normal/0006,2012.05.01.10.30.50.vdd", "ch1/normal/0006,2012.05.01.10.30.40.edx",
          "audio/normal/0006,2012.05.01.10.30.50.add"})
        EXPECT_EQ(test::readFile(out.file(std::string("pack/originals/") + relative)),
                  test::readFile(joinPath(card(), relative)))
            << relative;
    // The extra marker file must also be in the signed list, or verify would report it as extra.
    EXPECT_EQ(cli({"verify", out.file("pack")}).exitCode, 0);
}

// The place is drawn on the offline map's tiles when there is one, else the route alone.
TEST_F(EvidencePack, TheReportsMapComesFromTheOfflineMapFile) {
    // The shared pack was made without --map, so its report must fall back to drawing the route
    // alone.
    EXPECT_NE(test::pdfText(inPack("report.pdf"))
                  .find(test::withoutBlanks("Route drawn from the recorded GPS positions")),
              std::string::npos);
    test::TempDir out;
    std::string error;
    // The sample tile set is written with default options; error holds the reason if writing
    // fails.
    ASSERT_TRUE(samplecard::writeSampleTiles(out.file("map.mbtiles"), {}, error)) << error;
    ASSERT_EQ(pack({"--out", out.file("pack"), "--map", out.file("map.mbtiles")}).exitCode, 0);
    const std::string report = out.file("pack/report.pdf");
    EXPECT_NE(test::pdfText(report).find(test::withoutBlanks("Map: Drivlook sample tiles, zoom 2")),
              std::string::npos);
    // Seoul lies on the tile at zoom 2, x 3, y 1: its colour covers a good part of the page.
    ASSERT_TRUE(test::renderPdfPage(report, 1, 30, out.file("page.png")));
    // The expected colour of the tile the place falls on, as three 0–255 channel values indexed 0
    // to 2.
    const samplecard::TileColour colour = samplecard::sampleTileColour(2, 3, 1);
    // The ImageMagick histogram prints one line per colour, as "count: (r,g,b) ...". The regex
    // takes the count and the three channels.
    const std::string histogram =
        shell("convert " + test::shellQuote(out.file("page.png")) + " -format %c histogram:info:");
    // Pixels of the tile's colour, give or take the PDF's rounding.
    int pixels = 0;
    const std::regex line(R"((\d+): \((\d+),(\d+),(\d+)\))");
    for (auto it = std::sregex_iterator(histogram.begin(), histogram.end(), line);
         it != std::sregex_iterator(); ++it) {
        // A colour counts if each channel is within 2 of the tile's. For example, a tile of
        // (200,100,50) accepts (201,99,50) but not (203,100,50). Matching counts are summed and
        // must exceed 1000 pixels.
        bool near = true;
        for (int c = 0; c < 3; ++c)
            near = near && std::abs(std::stoi((*it)[c + 2]) - colour[size_t(c)]) <= 2;
        if (near) pixels += std::stoi((*it)[1]);
    }
    EXPECT_GT(pixels, 1000) << histogram;
}

TEST_F(EvidencePack, TheVideoIsAnMp4OfTheStretch) {
    // The MP4 joins the cameras into one h264 video stream with aac audio. Its length must be the
    // four-second stretch, within 0.2 s.
    nlohmann::json probe = test::probeStreams(inPack("video/cameras.mp4"));
    ASSERT_FALSE(probe.is_null());
    EXPECT_EQ(test::streamOfType(probe, "video")["codec_name"], "h264");
    EXPECT_EQ(test::streamOfType(probe, "audio")["codec_name"], "aac");
    nlohmann::json format = test::probeFormat(inPack("video/cameras.mp4"));
    EXPECT_NEAR(std::stod(format["duration"].get<std::string>()), 4.0, 0.2);
}

TEST_F(EvidencePack, VerifyNamesEachChangedMissingAndAddedFile) {
    // verify prints tab-separated lines. The signer line, right after "signature valid", must
    // carry the fingerprint the pack was made with.
    test::CliResult intact = cli({"verify", packFolder()});
    EXPECT_EQ(intact.exitCode, 0) << intact.out << intact.err;
    EXPECT_NE(
        intact.out.find("signature\tvalid\nsigner\t" + json_["fingerprint"].get<std::string>()),
        std::string::npos)
        << intact.out;

    test::TempDir copy;
    const std::string tampered = copy.file("pack");
    // The tampering happens on a copy, so the shared pack other tests read stays intact.
    fs::copy(packFolder(), tampered, fs::copy_options::recursive);
    const std::string changed = "originals/ch2/event/0004,2012.05.01.10.21.40.vdd";
    std::string bytes = test::readFile(joinPath(tampered, changed));
    // Flipping the lowest bit of the middle byte changes content but not size, so only the digest
    // can catch it.
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 1);
    test::writeFile(joinPath(tampered, changed), bytes);
    // One listed file removed and one unlisted file added, so each of the three kinds of
    // difference appears once.
    fs::remove(joinPath(tampered, "README.txt"));
    test::writeFile(joinPath(tampered, "video/notes.txt"), "added later\n");

    test::CliResult result = cli({"verify", tampered});
    // Exit 1 for the altered files, yet the signature is still valid because SHA256SUMS and its
    // .sig were not touched. verify reports the list's integrity and the files' integrity
    // separately.
    EXPECT_EQ(result.exitCode, 1);
    for (const std::string& line :
         {"changed\t" + changed, std::string("missing\tREADME.txt"),
          std::string("extra\tvideo/notes.txt"), std::string("signature\tvalid")})
        EXPECT_NE(result.out.find(line + "\n"), std::string::npos) << line << "\n" << result.out;

    // Each JSON array must hold exactly the one path, so nothing else in the copy may be reported.
    nlohmann::json json = nlohmann::json::parse(cli({"verify", tampered, "--json"}).out);
    EXPECT_EQ(json["intact"], false);
    EXPECT_EQ(json["changed"], nlohmann::json::array({changed}));
    EXPECT_EQ(json["missing"], nlohmann::json::array({"README.txt"}));
    EXPECT_EQ(json["extra"], nlohmann::json::array({"video/notes.txt"}));
}

TEST_F(EvidencePack, AZippedPackUnzipsToTheSameCheckablePack) {
    test::TempDir out;
    const std::string zip = out.file("pack.zip");
    // With --zip, --out names the archive file.
    test::CliResult result = pack({"--out", zip, "--zip"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Only the archive is left in the out folder: no unzipped pack and no leftover temporary
    // files.
    EXPECT_EQ(walkRegularFiles(out.path()).files, std::vector<std::string>{"pack.zip"});
    test::CliResult listing = test::runCommand("unzip -t " + test::shellQuote(zip));
    EXPECT_EQ(listing.exitCode, 0) << listing.out;
    // The archive unzips into a folder named pack. There sha256sum --quiet prints only failures,
    // and all entries must pass.
    test::CliResult check = test::runCommand("cd " + test::shellQuote(out.path()) +
                                             " && unzip -q pack.zip && cd pack && sha256sum -c "
                                             "--quiet SHA256SUMS");
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    EXPECT_EQ(cli({"verify", out.file("pack")}).exitCode, 0);
    // verify works on folders only. Given the archive, it must fail and tell the user to unzip it
    // first.
    test::CliResult zipped = cli({"verify", zip});
    EXPECT_EQ(zipped.exitCode, 1);
    EXPECT_NE(zipped.err.find("unzip " + zip + " first"), std::string::npos) << zipped.err;
}

TEST_F(EvidencePack, RegionsToHideGoIntoASecondVideoBesideTheOriginals) {
    test::TempDir out;
    // One non-following box on camera 1, keyed at the stretch's first moment: 40 by 20 at 10,10.
    test::writeFile(
        out.file("tracks.json"),
        R"({"tracks": [{"camera": 1, "follow": false, "shape": "box", "keys": [)"
        R"({"time": "2012.05.01 10:21:45.000", "x": 10, "y": 10, "w": 40, "h": 20}]}]})");
    test::CliResult result = pack({"--out", out.file("pack"), "--redact", out.file("tracks.json")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string pack = out.file("pack");
    // The hidden-region video is written next to cameras.mp4, not in its place. verify passing
    // shows it is also in the signed list.
    EXPECT_FALSE(test::probeStreams(joinPath(pack, "video/cameras-redacted.mp4")).is_null());
    EXPECT_EQ(test::readFile(joinPath(pack, "video/cameras.mp4")).empty(), false);
    EXPECT_EQ(cli({"verify", pack}).exitCode, 0);
}

// Whatever goes wrong, nothing is left under the pack's name or beside it.
TEST_F(EvidencePack, AFailedPackLeavesNothing) {
    test::TempDir out;
    // A regular file stands where the key's folder would be, so creating the key must fail partway
    // through the pack.
    test::writeFile(out.file("file"), "a file where the key's folder would be\n");
    test::CliResult failed = pack({"--out", out.file("pack"), "--key", out.file("file/key.pem")});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.err.find("The evidence pack was not written."), std::string::npos)
        << failed.err;
    // The check on files alone would miss empty folders; findEntries with "*" also counts
    // directories, so a half-made pack folder would show up.
    EXPECT_EQ(walkRegularFiles(out.path()).files, std::vector<std::string>{"file"});
    EXPECT_EQ(findEntries(out.path(), "*").size(), 1u);

    // The shared pack's folder already exists, and an existing pack is refused.
    test::CliResult taken = pack({"--out", packFolder()});
    EXPECT_EQ(taken.exitCode, 1);
    EXPECT_NE(taken.err.find("already exists"), std::string::npos) << taken.err;
}

TEST_F(EvidencePack, ACancelledPackLeavesNothing) {
    test::TempDir out;
    // Ctrl+C once the video is being written.
    const std::string command =
        "env " + env() + " " + test::shellQuote(DRIVLOOK_CLI) + " --program-folder " +
        test::shellQuote(DRIVLOOK_PROGRAM_DIR) + " evidence-pack " + test::shellQuote(card()) +
        " --event 0 --out " + test::shellQuote(out.file("pack")) + " 2>" +
        test::shellQuote(out.file("err")) + " & pid=$!; for i in $(seq 600); do grep -q " +
        "'Writing the video' " + test::shellQuote(out.file("err")) +
        " 2>/dev/null && break; sleep 0.05; done; kill -INT $pid; wait $pid; echo $?";
    test::CliResult result = test::runCommand(command);
    EXPECT_EQ(result.out, "1\n");
    EXPECT_NE(test::readFile(out.file("err")).find("cancelled; nothing was written"),
              std::string::npos)
        << test::readFile(out.file("err"));
    // findEntries returns full paths; the stderr file must be the only entry left.
    EXPECT_EQ(findEntries(out.path(), "*"), std::vector<std::string>{out.file("err")});
}

// Last in the suite's order of definition, but independent of it: every pack made so far
// and this one only read the card.
TEST_F(EvidencePack, TheCardsFilesAreUnchanged) {
    test::TempDir out;
    // The whole event this time: its moment is still the trigger, not the file's start.
    test::CliResult whole =
        cli({"evidence-pack", card(), "--event", "0", "--out", out.file("pack"), "--json"});
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    EXPECT_EQ(nlohmann::json::parse(whole.out)["event"], std::string(kEventTime) + ".000");
    // Compared with the digests taken before the first pack. Any pack in the suite that wrote to
    // the card would show here, whatever order the tests ran in.
    EXPECT_EQ(digestsBelow(card()), *cardBefore_);
}

// The report's times: the recorder's clock as recorded, its error against GPS measured on
// the covering log, and the event's UTC with that error taken off; or why they are unknown.
struct ClockCase {
    const char* name;
    std::optional<int> clockErrorSeconds;  // none: no log on the card
    // Texts searched in the report with blanks removed, so label and value must share a line.
    std::vector<std::string> shown;
};

// Lets gtest name a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const ClockCase& c, std::ostream* out) {
    *out << c.name;
}

class EvidenceClock : public testing::TestWithParam<ClockCase> {};

TEST_P(EvidenceClock, TheReportChecksTheRecorderClockAgainstGps) {
    // In POSIX, TZ=UTC-9 means nine hours ahead of UTC, shown as "zone UTC+09:00". With a clock 75
    // s ahead, the recorded local 12:03:07 gives 03:03:07 UTC, minus 75 s = 03:01:52 UTC.
    test::setTimeZone("UTC-9");
    test::TempDir folder;
    ASSERT_TRUE(samplecard::writeCard(
        folder.file("card"),
        samplecard::clockedEventPlan(samplecard::makeLocalTime(2010, 5, 3, 12, 3, 7),
                                     GetParam().clockErrorSeconds),
        samplecard::smallPictureCard()));
    // Each case gets its own config and data folders, so it makes its own key and shares nothing
    // with the EvidencePack suite.
    test::CliResult result =
        test::runCli("TZ=UTC-9 XDG_CONFIG_HOME=" + folder.file("config") +
                         " XDG_DATA_HOME=" + folder.file("data"),
                     {"--program-folder", DRIVLOOK_PROGRAM_DIR, "evidence-pack",
                      folder.file("card"), "--event", "0", "--out", folder.file("pack")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string text = test::pdfText(folder.file("pack/report.pdf"));
    for (const std::string& expected : GetParam().shown)
        EXPECT_NE(text.find(test::withoutBlanks(expected)), std::string::npos) << expected;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EvidenceClock,
    testing::Values(ClockCase{"ClockAhead",
                              75,
                              {"Event moment (recorder clock)2010.05.03 12:03:07.000",
                               "Event moment (UTC, by GPS)2010.05.03 03:01:52.000 UTC",
                               "zone UTC+09:00, clock error +75.000 s (over 2 s)"}},
                    ClockCase{"NoLog",
                              std::nullopt,
                              {"Event moment (recorder clock)2010.05.03 12:03:07.000",
                               "unknown: no GPS time to check the clock against",
                               "Clock against GPSunchecked: no log covers the stretch"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dl

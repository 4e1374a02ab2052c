// Every exporter and the backup writing into a file system that fills up, and into a
// read-only one: a small tmpfs mounted by the test in a mount namespace of its own
// (unshare), nearly full or read-only. The command fails with one line naming the file (or
// the folder) and the system's reason, and leaves no partial file behind: only whole files,
// and a backup's whole pairs with a manifest that sha256sum accepts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>

#include "ExternalTools.h"
#include "Mpeg4Card.h"
#include "cli/RunCli.h"
#include "common/TestSupport.h"
#include "platform/FileSearch.h"

namespace dl {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFull = "No space left on device";
constexpr const char* kReadOnly = "Read-only file system";

// A card with a 3 s two-camera event at 15 fps with sound and a minute of log, and the folder
// the small file system is mounted on.
struct DiskCard {
    test::TempDir dir, config;
    std::string card = dir.file("card");
    std::string mount = dir.file("disk");
    std::string left = dir.file("left");  // what the command left on the small disk
    std::string log;

    DiskCard() {
        test::setTimeZone("UTC-9");
        EXPECT_TRUE(test::writeEventAndLogCard(card));
        log = findEntries(card + "/log", "*.log").front();
        fs::create_directories(mount);
        fs::create_directories(left);
    }

    // Runs drivlook-cli in a mount namespace where `mount` is a 1 MiB tmpfs with freeKiB left,
    // or mounted read-only; what it leaves there is copied to `left`.
    test::CommandResult run(bool readOnly, int freeKiB, const std::vector<std::string>& arguments) {
        std::string cli = DRIVLOOK_PROGRAM_DIR "/drivlook-cli --program-folder " +
                          test::shellQuote(DRIVLOOK_PROGRAM_DIR);
        for (const std::string& argument : arguments)
            cli += " " + test::shellQuote(argument);
        std::string prepare = readOnly ? "mount -o remount,ro \"$0\""
                                       : "head -c " + std::to_string(1024 * (1024 - freeKiB)) +
                                             " /dev/zero > \"$0/.filler\"";
        std::string script = "mount -t tmpfs -o size=1M tmpfs \"$0\" || exit 97; " + prepare +
                             "; XDG_CONFIG_HOME=" + test::shellQuote(config.path()) + " TZ=UTC-9 " +
                             cli +
                             "; code=$?; rm -f \"$0/.filler\"; cp -a \"$0/.\" \"$1\"; exit $code";
        return test::runCommand("unshare -rm sh -c " + test::shellQuote(script) + " " +
                                test::shellQuote(mount) + " " + test::shellQuote(left));
    }

    std::vector<std::string> leftFiles() const {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(left))
            if (entry.is_regular_file())
                files.push_back(fs::relative(entry.path(), left).generic_string());
        std::sort(files.begin(), files.end());
        return files;
    }
};

bool namespacesWork() {
    return test::runCommand("unshare -rm sh -c 'mount -t tmpfs -o size=64k tmpfs /mnt'").exitCode ==
           0;
}

// A backup that stopped leaves whole copies of the card's files, pairs complete, and a
// manifest of exactly those that sha256sum checks.
void expectWholeBackup(const DiskCard& card, const std::vector<std::string>& files) {
    std::vector<std::string> copied;
    for (const std::string& file : files) {
        if (file == "SHA256SUMS") continue;
        copied.push_back(file);
        EXPECT_EQ(test::readFile(card.left + "/" + file), test::readFile(card.card + "/" + file))
            << file;
        std::string other = file.substr(0, file.size() - 1);
        other += file.back() == 'x' ? 'd' : 'x';  // .vdd <-> .vdx, .add <-> .adx
        bool paired = file.ends_with(".vdd") || file.ends_with(".vdx") || file.ends_with(".add") ||
                      file.ends_with(".adx");
        if (paired) {
            EXPECT_TRUE(std::find(files.begin(), files.end(), other) != files.end())
                << file << " without " << other;
        }
    }
    if (copied.empty()) return;
    test::CommandResult check =
        test::runCommand("cd " + test::shellQuote(card.left) + " && sha256sum -c SHA256SUMS");
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    EXPECT_EQ(std::count(check.out.begin(), check.out.end(), '\n'), long(copied.size()));
}

struct DiskCase {
    const char* name;
    std::vector<std::string> arguments;  // CARD, LOG and DISK stand for the fixture's paths
    int freeKiB;                         // left on the full disk: less than the file needs
    const char* file;                    // named when full, below the disk
    const char* readOnlyFile;            // named when read-only ("" the disk's folder)
    bool backup = false;
};

class ExportIntoSmallDisk : public testing::TestWithParam<std::tuple<DiskCase, bool>> {};

TEST_P(ExportIntoSmallDisk, FailsNamingTheFileAndTheReasonAndLeavesNoPartialFile) {
    if (!namespacesWork()) GTEST_SKIP() << "no mount namespaces here (unshare -rm)";
    const auto& [c, readOnly] = GetParam();
    DiskCard card;
    std::vector<std::string> arguments;
    for (std::string value : c.arguments) {
        for (auto [token, path] : {std::pair<std::string, std::string>{"CARD", card.card},
                                   {"LOG", card.log},
                                   {"DISK", card.mount}})
            if (size_t at = value.find(token); at != std::string::npos)
                value.replace(at, token.size(), path);
        arguments.push_back(value);
    }
    test::CommandResult result = card.run(readOnly, c.freeKiB, arguments);
    ASSERT_NE(result.exitCode, 97) << "tmpfs not mounted: " << result.err;
    EXPECT_EQ(result.exitCode, 1) << result.out;
    std::string named = readOnly && std::string(c.readOnlyFile).empty()
                            ? card.mount
                            : card.mount + "/" + (readOnly ? c.readOnlyFile : c.file);
    std::string reason = readOnly ? kReadOnly : kFull;
    EXPECT_NE(result.err.find(named + ": " + reason), std::string::npos) << result.err;
    // One line besides the progress ("export-kml: 1 / 1 40%") and Qt's notes.
    std::string messages =
        std::regex_replace(result.err, std::regex("(QStandardPaths:[^\n]*|[^\n]*%)\n"), "");
    EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n'), 1) << messages;

    std::vector<std::string> files = card.leftFiles();
    for (const std::string& file : files)
        EXPECT_FALSE(std::regex_search(file, std::regex("\\.partial$|\\.[A-Za-z0-9]{6}$")))
            << "a partial file: " << file;
    if (readOnly)
        EXPECT_TRUE(files.empty());
    else if (c.backup)
        expectWholeBackup(card, files);
    else
        EXPECT_TRUE(files.empty()) << files.front();
}

INSTANTIATE_TEST_SUITE_P(
    Exporters, ExportIntoSmallDisk,
    testing::Combine(
        testing::Values(
            DiskCase{"Kml",
                     {"export-kml", "LOG", "--interval", "1", "--out", "DISK/route.kml"},
                     4,
                     "route.kml",
                     ""},
            DiskCase{"Gpx",
                     {"export-gpx", "LOG", "--out", "DISK/route.gpx"},
                     4,
                     "route.gpx",
                     "route.gpx"},
            DiskCase{
                "Csv", {"export-csv", "LOG", "--out", "DISK/log.csv"}, 4, "log.csv", "log.csv"},
            DiskCase{"Avi",
                     {"export-avi", "CARD", "--event", "0", "--cameras", "1", "--out", "DISK",
                      "--name", "trip"},
                     64,
                     "trip_cam1.avi",
                     "trip_cam1.avi"},
            DiskCase{"Mp4",
                     {"export-mp4", "CARD", "--event", "0", "--out", "DISK/trip.mp4"},
                     64,
                     "trip.mp4",
                     "trip.mp4"},
            DiskCase{"Stills",
                     {"stills", "CARD", "--event", "0", "--cameras", "1", "--out", "DISK"},
                     4,
                     "2010.05.03. 12.03.07.00_cam1.jpg",
                     "2010.05.03. 12.03.07.00_cam1.jpg"},
            DiskCase{"Print",
                     {"print", "CARD", "--event", "0", "--pdf", "DISK/sheets.pdf"},
                     64,
                     "sheets.pdf",
                     "sheets.pdf"},
            DiskCase{"Backup",
                     {"backup", "CARD", "--event", "0", "--out", "DISK"},
                     64,
                     "ch1/event/0004,2010.05.03.12.03.07.vdd",
                     "",
                     true}),
        testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<DiskCase, bool>>& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "ReadOnly" : "Full");
    });

}  // namespace
}  // namespace dl

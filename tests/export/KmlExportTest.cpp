// The log export's worker and the dialog's rules: completion codes, cancel, overwrite,
// the checks of Start in their order, and the values stored on Close.
#include <gtest/gtest.h>

#include "ExternalTools.h"
#include "KmlFixtures.h"
#include "RecordingHost.h"
#include "app/ViewerSettings.h"
#include "common/TestSupport.h"
#include "export/KmlExportDialogModel.h"
#include "export/KmlExportWorker.h"
#include "platform/FileSearch.h"
#include "platform/ProfileFile.h"

namespace dl {
namespace {

using test::TempDir;

using test::RecordingHost;

// Three 30 s logs starting at different times, with every second holding a valid fix and the
// default heading.
std::vector<std::vector<KmlFix>> threeLogs() {
    return {test::makeTrack({.seconds = 30}),
            test::makeTrack({.startMs = 1272860000000, .seconds = 30}),
            test::makeTrack({.startMs = 1272870000000, .seconds = 30})};
}

// Each test gets a fresh worker over the same three logs, writing to path with the default texts.
KmlExportWorker makeWorker(const std::string& path) {
    return KmlExportWorker(path, {.iconServer = "http://icons.example"}, KmlTexts::defaults(),
                           threeLogs());
}

TEST(KmlExportWorker, WritesEveryLogAndReportsDone) {
    TempDir dir;
    std::string path = dir.file("all.kml");
    RecordingHost host;
    KmlExportWorker worker = makeWorker(path);
    // Statuses open and close with an empty string and count the logs between, and lastRangeHigh
    // is 30, the fix count of one log. Nine pointers means three for each 30 s log. No partial
    // file remains once the document has replaced the target.
    EXPECT_EQ(worker.run(host), kExportDone);
    EXPECT_EQ(host.finishedCode, kExportDone);
    EXPECT_EQ(host.statuses, (std::vector<std::string>{"", "1 / 3", "2 / 3", "3 / 3", ""}));
    EXPECT_EQ(host.lastRangeHigh, 30);
    EXPECT_EQ(test::readKmlLayer(path, "Pointer").featureCount, 9);
    EXPECT_EQ(test::readKmlLayer(path, "Route").lineVertexCount, 90);
    EXPECT_FALSE(isRegularFile(ReplacingFile::partialPathFor(path)));
}

TEST(KmlExportWorker, CancelDuringTheSecondLogLeavesNoFile) {
    TempDir dir;
    std::string path = dir.file("cancelled.kml");
    RecordingHost host;
    // The host cancels when it is shown the second log's status, so the third log never starts and
    // the run still closes with an empty status.
    host.cancelOnStatus = "2 / 3";
    KmlExportWorker worker = makeWorker(path);
    EXPECT_EQ(worker.run(host), kExportCancelled);
    EXPECT_EQ(host.statuses, (std::vector<std::string>{"", "1 / 3", "2 / 3", ""}));
    EXPECT_FALSE(isRegularFile(path));
    EXPECT_FALSE(isRegularFile(ReplacingFile::partialPathFor(path)));
    EXPECT_EQ(KmlExportDialogModel::completionMessage(host.finishedCode).defaultText,
              "Save log file Cancel.");
}

TEST(KmlExportWorker, FullDiskReportsFailureAndKeepsTheOldDocument) {
    TempDir dir;
    std::string path = dir.file("old.kml");
    test::writeFile(path, "<kml>the earlier export</kml>");
    RecordingHost host;
    KmlExportWorker worker = makeWorker(path);
    // A 4000-byte capacity is less than the document needs, so the write fails while the earlier
    // file at the target keeps its bytes.
    worker.setCapacityBytes(4000);
    EXPECT_EQ(worker.run(host), kExportFailed);
    EXPECT_EQ(test::readFile(path), "<kml>the earlier export</kml>");
    EXPECT_EQ(KmlExportDialogModel::completionMessage(host.finishedCode).defaultText,
              "Save log file Fail.");
}

TEST(KmlExportWorker, UncreatableFileFailsBeforeWriting) {
    TempDir dir;
    RecordingHost host;
    // The folder does not exist, so the run fails before any log status is reported.
    KmlExportWorker worker = makeWorker(dir.file("no/such/folder/x.kml"));
    EXPECT_EQ(worker.run(host), kExportFailed);
    EXPECT_EQ(host.statuses, (std::vector<std::string>{"", ""}));
}

struct StartCase {
    const char* name;
    // change edits the good values, or the folder, to provoke one check; key is the message key
    // expected when Start refuses.
    void (*change)(KmlExportValues&, TempDir&);
    const char* key;  // nullptr: Start goes ahead
};

KmlExportValues goodValues(TempDir& dir) {
    KmlExportValues values;
    values.folder = dir.path();
    values.fileName = "TQ_20100503_120307";
    return values;
}

class KmlExportStart : public testing::TestWithParam<StartCase> {};

TEST_P(KmlExportStart, ChecksInOrder) {
    TempDir dir;
    KmlExportValues values = goodValues(dir);
    GetParam().change(values, dir);
    // No asker is passed, since no case leaves a file at the target path.
    StartCheck check = KmlExportDialogModel::validateStart(values, nullptr);
    if (GetParam().key == nullptr) {
        EXPECT_EQ(check.result, StartCheck::kGo);
        EXPECT_FALSE(check.path.empty());
    } else {
        EXPECT_EQ(check.result, StartCheck::kRefused);
        EXPECT_EQ(check.message.key, GetParam().key);
        EXPECT_EQ(check.message.section, "Message");
    }
    EXPECT_EQ(findEntries(dir.path(), "*", EntryKind::File).size(), 0u)
        << "Start's checks leave no file behind";
}

void noChange(KmlExportValues&, TempDir&) {}

// The cases show the order and the conditions. Range checks come before the folder check
// (InvalidBeforeMissingFolder). The pointer interval is checked only with pointers on, and the
// line values only with the route on. A name of whitespace counts as blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, KmlExportStart,
    testing::Values(
        StartCase{"Good", noChange, nullptr},
        StartCase{"IntervalZero", [](KmlExportValues& v, TempDir&) { v.pointerInterval = 0; },
                  "InvalidInputdata"},
        StartCase{"IntervalUnusedWhenPointerOff",
                  [](KmlExportValues& v, TempDir&) {
                      v.pointer = false;
                      v.pointerInterval = 99;
                  },
                  nullptr},
        StartCase{"Width11", [](KmlExportValues& v, TempDir&) { v.lineWidth = 11; },
                  "InvalidInputdata"},
        StartCase{"Opacity256", [](KmlExportValues& v, TempDir&) { v.lineOpacity = 256; },
                  "InvalidInputdata"},
        StartCase{"LineUnusedWhenRouteOff",
                  [](KmlExportValues& v, TempDir&) {
                      v.route = false;
                      v.lineOpacity = -1;
                  },
                  nullptr},
        StartCase{"InvalidBeforeMissingFolder",
                  [](KmlExportValues& v, TempDir& d) {
                      v.lineWidth = 0;
                      v.folder = d.file("missing");
                  },
                  "InvalidInputdata"},
        StartCase{"MissingFolder",
                  [](KmlExportValues& v, TempDir& d) { v.folder = d.file("missing"); },
                  "FolderNotExist"},
        StartCase{"BlankName", [](KmlExportValues& v, TempDir&) { v.fileName = "  \t "; },
                  "EnterFileName"},
        StartCase{"FolderWhereTheFileGoes",
                  [](KmlExportValues& v, TempDir& d) {
                      // A folder named sub.kml stands where the file would go; the file inside it
                      // is only there to make the folder exist.
                      test::writeFile(d.file("sub.kml/keep"), "");
                      v.fileName = "sub";
                  },
                  "SaveLogFileFail"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KmlExportStart, ExistingFileAnsweredNoStaysByteIdentical) {
    TempDir dir;
    KmlExportValues values = goodValues(dir);
    std::string path = dir.file("TQ_20100503_120307.kml");
    std::string old = "\xEF\xBB\xBF<kml>old route</kml>\n";
    test::writeFile(path, old);
    // The asker receives the overwrite question. Answering false declines, and the old bytes stay
    // as they were, byte-order mark included, with no other entry made.
    TextRef asked;
    StartCheck check = KmlExportDialogModel::validateStart(values, [&](const TextRef& m) {
        asked = m;
        return false;
    });
    EXPECT_EQ(check.result, StartCheck::kDeclined);
    EXPECT_EQ(asked.key, "SameFileOverwrite");
    EXPECT_EQ(asked.defaultText, "Same file exists, Overwrite this file ?");
    EXPECT_EQ(test::readFile(path), old);
    EXPECT_EQ(findEntries(dir.path(), "*").size(), 1u);
}

TEST(KmlExportStart, ExistingFileAnsweredYesStaysUntilTheExportCompletes) {
    TempDir dir;
    KmlExportValues values = goodValues(dir);
    // The name is trimmed, so "  route " maps to route.kml. Accepting the overwrite only returns
    // the path, and the old content stays in place.
    values.fileName = "  route ";
    std::string path = dir.file("route.kml");
    test::writeFile(path, "old");
    StartCheck check =
        KmlExportDialogModel::validateStart(values, [](const TextRef&) { return true; });
    ASSERT_EQ(check.result, StartCheck::kGo);
    EXPECT_EQ(check.path, path);
    EXPECT_EQ(test::readFile(path), "old");
}

TEST(KmlExportDialogModel, DefaultNameAndColourList) {
    test::setTimeZone("UTC-9");
    // 1272855787450 ms falls at 12:03:07.450 on 2010-05-03 in UTC+9; the name drops the
    // milliseconds. A colour that is not in kKmlColors gives index 0.
    EXPECT_EQ(KmlExportDialogModel::defaultFileName(1272855787450), "TQ_20100503_120307");
    EXPECT_EQ(kmlColorIndex(255), 9);
    EXPECT_STREQ(kKmlColors[9].name, "red");
    EXPECT_EQ(kmlColorIndex(0x808000), 6);
    EXPECT_EQ(kmlColorIndex(12345), 0);
}

TEST(KmlExportDialogModel, CloseStoresOnlyValuesInUseAndInRange) {
    TempDir program, config;
    test::ScopedEnv xdg("XDG_CONFIG_HOME", config.path().c_str());
    ViewerSettings settings = ViewerSettings::load(program.path());
    KmlExportValues values = KmlExportDialogModel::initialValues(settings, std::nullopt);
    EXPECT_EQ(values.pointerInterval, 10);
    EXPECT_EQ(values.lineColorIndex, 9);
    values.pointerInterval = 40;  // out of range: kept as it was
    values.lineWidth = 7;
    values.lineOpacity = 200;
    values.lineColorIndex = 12;  // blue
    values.runGoogleEarth = false;
    // storeOnClose writes only values in range. Interval 40 is not written and the settings keep
    // 10, while colour index 12 is stored as its rgb value 0xFF0000 and reads back as index 12.
    KmlExportDialogModel::storeOnClose(values, settings);
    const std::string& file = settings.settingsFile();
    EXPECT_EQ(ProfileFile::readInt(file, "KML", "PointerInterval", -1), -1);
    EXPECT_EQ(ProfileFile::readInt(file, "KML", "LineWidth", -1), 7);
    EXPECT_EQ(ProfileFile::readInt(file, "KML", "LineOpacity", -1), 200);
    EXPECT_EQ(ProfileFile::readInt(file, "KML", "LineColor", -1), 0xFF0000);
    EXPECT_EQ(ProfileFile::readInt(file, "KML", "RunGoogleEarth", -1), 0);
    EXPECT_EQ(settings.kmlLineColor, 0xFF0000);
    EXPECT_EQ(settings.kmlPointerInterval, 10);

    ViewerSettings reread = ViewerSettings::load(program.path());
    EXPECT_EQ(KmlExportDialogModel::initialValues(reread, std::nullopt).lineColorIndex, 12);
}

TEST(KmlExportDialogModel, IconServerSettingWithRelativeIconsByDefault) {
    TempDir dir;
    std::string settings = dir.file("rovududo.ini");
    // With no IconServer key the server is empty, which the test name ties to relative icons; a
    // written value is returned as is.
    EXPECT_EQ(kmlIconServer(settings), "");
    ProfileFile::writeString(settings, "KML", "IconServer", "https://icons.example.org");
    EXPECT_EQ(kmlIconServer(settings), "https://icons.example.org");
}

}  // namespace
}  // namespace dl

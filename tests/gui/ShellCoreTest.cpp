// The window's decisions that need no window: command guards, the card-removal watch,
// the About texts and the command line.
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "gui/AboutText.h"
#include "gui/CardRemovalWatch.h"
#include "gui/CommandGuards.h"
#include "gui/GuiOptions.h"
#include "platform/Trace.h"

namespace dl {
namespace {

// One row of the guard table: the command, the load state it is checked against, and the result
// and message key that checkCommand must give. An empty key goes with a command that is let
// through or that needs a card.
struct GuardCase {
    GuardedCommand command;
    LoadState state;
    GuardResult result;
    const char* messageKey;
};

// Builds the LoadState the window would hold after loading one kind of entry, with the flags
// following from the kind: logsLoaded only for Log, previewShown only for Log with previewOrMemo,
// memoSelected only for Memo with previewOrMemo, and cardOpen for any kind but None. For example,
// loaded(K::Memo, false, true) sets memoSelected and not previewShown, which is the SaveJpeg memo
// case that passes.
LoadState loaded(LoadedKind kind, bool drives = false, bool previewOrMemo = false, int vendor = 1) {
    LoadState state;
    state.kind = kind;
    state.drivesLoaded = drives;
    state.logsLoaded = kind == LoadedKind::Log;
    state.previewShown = kind == LoadedKind::Log && previewOrMemo;
    state.memoSelected = kind == LoadedKind::Memo && previewOrMemo;
    state.cardOpen = kind != LoadedKind::None;
    state.vendorKind = vendor;
    return state;
}

class CommandGuardTest : public ::testing::TestWithParam<GuardCase> {};

// Both the result and the message key are compared, so a refusal with the wrong message fails just
// as a wrong result does.
TEST_P(CommandGuardTest, StopsWithItsMessageOrLetsTheCommandRun) {
    const GuardCase& c = GetParam();
    GuardOutcome outcome = checkCommand(c.command, c.state);
    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(outcome.message.key, c.messageKey);
}

using G = GuardedCommand;
using K = LoadedKind;
// Short names keep each table row on one line.
constexpr GuardResult kRefused = GuardResult::Refused;
constexpr GuardResult kAllowed = GuardResult::Allowed;

// SaveJpeg and SaveAvi refuse three states: nothing loaded (NoEventLoaded), a log with no preview
// (NoPreviewImg) and a memo with nothing selected (NoSelectedMemo). Print runs for a log with
// vendor kind 1 or 0. Backup refuses a log with NoEventLoaded, and ConvertKml refuses an event.
// DeviceSetting with no card gives NeedsCard, not a refusal.
INSTANTIATE_TEST_SUITE_P(
    Guards, CommandGuardTest,
    ::testing::Values(GuardCase{G::SaveJpeg, loaded(K::None), kRefused, "NoEventLoaded"},
                      GuardCase{G::SaveJpeg, loaded(K::Log), kRefused, "NoPreviewImg"},
                      GuardCase{G::SaveJpeg, loaded(K::Log, false, true), kAllowed, ""},
                      GuardCase{G::SaveJpeg, loaded(K::Memo), kRefused, "NoSelectedMemo"},
                      GuardCase{G::SaveJpeg, loaded(K::Memo, false, true), kAllowed, ""},
                      GuardCase{G::SaveJpeg, loaded(K::Event, true), kAllowed, ""},
                      GuardCase{G::SaveAvi, loaded(K::None), kRefused, "NoEventLoaded"},
                      GuardCase{G::SaveAvi, loaded(K::Log), kRefused, "NoPreviewImg"},
                      GuardCase{G::SaveAvi, loaded(K::Memo), kRefused, "NoSelectedMemo"},
                      GuardCase{G::SaveAvi, loaded(K::Normal, true), kAllowed, ""},
                      GuardCase{G::Print, loaded(K::None), kRefused, "NoEventLoaded"},
                      GuardCase{G::Print, loaded(K::Log, false, false, 1), kAllowed, ""},
                      GuardCase{G::Print, loaded(K::Log, false, false, 0), kAllowed, ""},
                      GuardCase{G::Print, loaded(K::Memo), kAllowed, ""},
                      GuardCase{G::Print, loaded(K::Event, true), kAllowed, ""},
                      GuardCase{G::Backup, loaded(K::Log), kRefused, "NoEventLoaded"},
                      GuardCase{G::Backup, loaded(K::Event, true), kAllowed, ""},
                      GuardCase{G::ConvertKml, loaded(K::Event, true), kRefused, "NoLoadedLog"},
                      GuardCase{G::ConvertKml, loaded(K::Log), kAllowed, ""},
                      GuardCase{G::DeviceSetting, loaded(K::None), GuardResult::NeedsCard, ""},
                      GuardCase{G::DeviceSetting, loaded(K::Event, true), kAllowed, ""}));

// With a default LanguageTable each caption resolves through in() to the English title compared
// here.
TEST(CommandGuards, CaptionsAreTheCommandsTitles) {
    LanguageTable texts;
    EXPECT_EQ(commandCaption(G::SaveJpeg).in(texts), "Save images as Jpeg");
    EXPECT_EQ(commandCaption(G::SaveAvi).in(texts), "Save as AVI");
    EXPECT_EQ(commandCaption(G::Print).in(texts), "Print Images");
    EXPECT_EQ(commandCaption(G::Backup).in(texts), "Backup");
    EXPECT_EQ(commandCaption(G::ConvertKml).in(texts), "Convert to KML");
    EXPECT_EQ(commandCaption(G::DeviceSetting).in(texts), "Setting");
}

// Every entry gets the same file system type and device, so the watch's verdict can rest only on
// the mount points.
std::vector<MountEntry> mounts(std::vector<std::string> points) {
    std::vector<MountEntry> entries;
    for (auto& point : points)
        entries.push_back({point, "vfat", "/dev/x"});
    return entries;
}

// The first table sets the baseline with /media/card mounted. The second drops it while the open
// folder lies beneath it, so the call returns true and traces the removal. A third call with the
// same table and no open folder returns false, so the removal is reported only once.
TEST(CardRemovalWatch, RemovingTheOpenCardIsReportedOnce) {
    CardRemovalWatch watch;
    TraceCapture trace;
    EXPECT_FALSE(watch.onMountTable(mounts({"/", "/media/card"}), "/media/card/backup", false));
    EXPECT_TRUE(watch.onMountTable(mounts({"/"}), "/media/card/backup", false));
    EXPECT_TRUE(trace.contains("Media Removed : /media/card"));
    EXPECT_FALSE(watch.onMountTable(mounts({"/"}), "", false));
}

// The open folder stays under /media/a throughout. Losing /media/b only traces a removal, and
// /media/c appearing traces an insertion; neither call returns true.
TEST(CardRemovalWatch, AnotherCardOnlyTraces) {
    CardRemovalWatch watch;
    TraceCapture trace;
    watch.onMountTable(mounts({"/", "/media/a", "/media/b"}), "/media/a", false);
    EXPECT_FALSE(watch.onMountTable(mounts({"/", "/media/a"}), "/media/a", false));
    EXPECT_TRUE(trace.contains("Media Removed : /media/b"));
    EXPECT_FALSE(watch.onMountTable(mounts({"/", "/media/a", "/media/c"}), "/media/a", false));
    EXPECT_TRUE(trace.contains("Media Inserted"));
}

// With the last argument true, the open folder's mount point going away is not reported.
TEST(CardRemovalWatch, IgnoredWhileCheckDiskRuns) {
    CardRemovalWatch watch;
    watch.onMountTable(mounts({"/", "/media/card"}), "/media/card", false);
    EXPECT_FALSE(watch.onMountTable(mounts({"/"}), "/media/card", true));
}

// The open folder lies only under the root mount, which stays; /media/other going away therefore
// reports nothing.
TEST(CardRemovalWatch, ACardCopyOnTheRootFileSystemIsNeverRemoved) {
    CardRemovalWatch watch;
    watch.onMountTable(mounts({"/", "/media/other"}), "/home/user/backup", false);
    EXPECT_FALSE(watch.onMountTable(mounts({"/"}), "/home/user/backup", false));
}

// version.ini is written with CRLF line ends, and the recorder line must carry the INFO value
// without them. With an empty card folder the recorder line keeps its label with nothing after it.
TEST(AboutText, ShowsTheRecorderVersionOfTheOpenCard) {
    test::TempDir card;
    test::writeFile(card.file("CONFIG/version.ini"), "[VERSION]\r\nINFO=KLT-S 2.14\r\n");
    LanguageTable texts;
    ViewerSettings settings;
    settings.shownModelName = "Drive Recorder";
    AboutText about = aboutText(texts, settings, card.path(), "0.1.0.0");
    EXPECT_EQ(about.caption, "Information Drive Recorder");
    EXPECT_EQ(about.recorderLine, "Recoder Version : KLT-S 2.14");
    EXPECT_EQ(about.viewerLine, "Drivlook Version : 0.1.0.0");
    EXPECT_EQ(about.okText, "OK");
    EXPECT_EQ(aboutText(texts, settings, "", "0.1.0.0").recorderLine, "Recoder Version : ");
}

// Each value option takes the next argument as its value. --quit is a bare flag, and the slash
// form /DEBUG sets debug. A clean parse leaves error empty.
TEST(GuiOptions, ScriptedOptions) {
    GuiOptions options =
        parseGuiOptions({"drivlook", "--card", "/c", "--load", "event:0,2", "--layout", "2",
                         "--play", "1.5", "--screenshot", "s.png", "--quit", "/DEBUG"});
    EXPECT_EQ(options.card, "/c");
    EXPECT_EQ(options.load, "event:0,2");
    EXPECT_EQ(options.layout, 2);
    EXPECT_EQ(options.playSeconds, 1.5);
    EXPECT_EQ(options.screenshot, "s.png");
    EXPECT_TRUE(options.quit);
    EXPECT_TRUE(options.debug);
    EXPECT_TRUE(options.error.isEmpty());
}

// --layout counts the five layout buttons from the left.
TEST(GuiOptions, ALayoutOutsideOneToFiveIsAnError) {
    // Five is the highest value accepted.
    EXPECT_EQ(parseGuiOptions({"drivlook", "--layout", "5"}).layout, 5);
    // "0" and "6" lie outside one to five, and "x" is no number. Each leaves layout zero, hence
    // false, and sets an error text.
    for (const char* wrong : {"0", "6", "x"}) {
        GuiOptions options = parseGuiOptions({"drivlook", "--layout", wrong});
        EXPECT_FALSE(options.layout) << wrong;
        EXPECT_FALSE(options.error.isEmpty()) << wrong;
    }
}

}  // namespace
}  // namespace dl

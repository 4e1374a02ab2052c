// Texts of the play-time panel, the pane overlay, the image information and the viewer
// settings' choice list; the skin description.
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "control/CDlgViewerSetting.h"
#include "control/CWndImgInfoPanel.h"
#include "control/CWndPlayTimePanel.h"
#include "control/SkinDescription.h"
#include "drawing/PaneOverlay.h"
#include "platform/ProfileFile.h"

namespace dl {
namespace {

// The fields are in SYSTEMTIME order (year, month, day of week, day, hour, minute, second,
// millisecond); the day name is passed to playDateText separately.
const SYSTEMTIME kStamp{2026, 7, 3, 15, 8, 9, 10, 456};

TEST(PlayTimeText, DateOrderChoosesWhereTheDayNameGoes) {
    EXPECT_EQ(playDateText(kStamp, "Wed", false), "2026.07.15 (Wed)");
    // With the day-first order the name leads, and the text keeps a trailing space.
    EXPECT_EQ(playDateText(kStamp, "Wed", true), "Wed 15.07.2026 ");
    EXPECT_EQ(playClockText(kStamp), "08:09:10");
    EXPECT_EQ(playMillisText(kStamp), ".456");
}

PaneFrameData frameOf(uint8_t recordType, uint8_t eventKind) {
    PaneFrameData frame;
    frame.recordType = recordType;
    frame.eventKind = eventKind;
    frame.frameKind = 2;
    frame.time = kStamp;
    // Zero-based: the overlay shows it as 10/300.
    frame.frameNumber = 9;
    frame.frameCount = 300;
    frame.frameSizeBytes = 23'456;
    frame.x = 0.25f;
    frame.y = -0.5f;
    frame.z = 1.125f;
    frame.speedKmh = 42;
    return frame;
}

TEST(PaneOverlay, TextsOfAnEventFrame) {
    LanguageTable texts;
    OverlayContext context;
    context.layout = PaneLayoutKind::Single;
    context.channel = 1;
    context.eventName = "G-Sensor";
    // Record type 2 with event kind 1 gives the event's name followed by [PRE]; channel 1 is named
    // Interior.
    OverlayTexts t = overlayTexts(frameOf(2, 1), context, texts);
    EXPECT_EQ(t.channelName, "Interior");
    EXPECT_EQ(t.frameCounter, "10/300");
    EXPECT_EQ(t.x, "0.25");
    EXPECT_EQ(t.y, "-0.50");
    EXPECT_EQ(t.z, "0.12");
    // The 456 milliseconds appear only as .45 after the clock.
    EXPECT_EQ(t.time, "2026.07.15  08:09:10 .45");
    EXPECT_EQ(t.typeLabel, "G-Sensor [PRE]");
    EXPECT_TRUE(t.debugFrame.empty());
}

TEST(PaneOverlay, NormalAndThumbnailLabelsHaveNoEventName) {
    LanguageTable texts;
    OverlayContext context;
    context.eventName = "Switch";
    // Record type 1 is labelled [NOR] without the event name. In thumbnails, type 3 gives [POST]
    // and no time; with memos loaded, type 2 gives [MEMO].
    EXPECT_EQ(overlayTexts(frameOf(1, 2), context, texts).typeLabel, "[NOR]");
    context.layout = PaneLayoutKind::Thumbnails;
    OverlayTexts thumb = overlayTexts(frameOf(3, 2), context, texts);
    EXPECT_EQ(thumb.typeLabel, "[POST]");
    EXPECT_TRUE(thumb.time.empty());
    context.layout = PaneLayoutKind::Grid;
    context.memosLoaded = true;
    EXPECT_EQ(overlayTexts(frameOf(2, 2), context, texts).typeLabel, "[MEMO]");
}

TEST(PaneOverlay, DiagnosticSizeUsesACapitalKOnlyWhenAccelerated) {
    LanguageTable texts;
    OverlayContext context;
    context.debug = true;
    // The 23,456-byte frame shows as 23, with a lower-case k unless acceleration is on.
    EXPECT_EQ(overlayTexts(frameOf(1, 0), context, texts).debugFrame, "23k-I");
    context.accelerated = true;
    EXPECT_EQ(overlayTexts(frameOf(1, 0), context, texts).debugFrame, "23K-I");
    EXPECT_EQ(overlayTexts(frameOf(1, 0), context, texts).debugSpeed, "42 km/h");
}

TEST(ImgInfoLines, SpeedAndPosition) {
    LanguageTable texts;
    // 37.5 degrees becomes 37° 30', the half degree turned into minutes. The negative longitude
    // -127.25 becomes 127° 15' W, its line padded to sit under the GPS prefix.
    ImgInfoLines lines = imgInfoLines(57, 37.5, -127.25, texts, DisplayFormat{});
    EXPECT_EQ(lines.speed, "Speed : 57 km/h");
    EXPECT_EQ(lines.latitude, "GPS 37 \u00B0 30' 0.00\" N");
    EXPECT_EQ(lines.longitude, "     127 \u00B0 15' 0.00\" W");
}

TEST(ViewerSettingChoice, DeinterlaceListPositions) {
    EXPECT_EQ(deinterlaceIndexOf(0), 0);
    EXPECT_EQ(deinterlaceIndexOf(3), 3);
    // A value not in the list, such as 7, selects the last position, and that position writes back
    // 99.
    EXPECT_EQ(deinterlaceIndexOf(99), 4);
    EXPECT_EQ(deinterlaceIndexOf(7), 4);
    EXPECT_EQ(deinterlaceValueOf(2), 2);
    EXPECT_EQ(deinterlaceValueOf(4), 99);
}

// The dialog's map choice as MapType in section "MAP"; a position outside the list
// changes nothing.
struct MapChoiceRow {
    int choice;
    bool written;
    // Both the ViewerSettings field and MapType in the file are checked against this value.
    int mapType;  // in the settings and the file afterwards
};

class MapChoiceTest : public ::testing::TestWithParam<MapChoiceRow> {};

TEST_P(MapChoiceTest, WritesMapTypeOfSectionMap) {
    const MapChoiceRow row = GetParam();
    test::TempDir config;
    // The settings file goes below a temporary XDG_CONFIG_HOME, which is restored when the test
    // ends.
    test::ScopedEnv xdg{"XDG_CONFIG_HOME", config.path().c_str()};
    ViewerSettings settings = ViewerSettings::load(DRIVLOOK_PROGRAM_DIR);
    // The file and the field both start at 5, so a choice that writes nothing leaves 5 visible in
    // both.
    settings.writeInt("MAP", "MapType", 5);
    settings.mapType = 5;
    EXPECT_EQ(applyMapChoice(settings, row.choice), row.written);
    EXPECT_EQ(settings.mapType, row.mapType);
    EXPECT_EQ(ProfileFile::readInt(settings.settingsFile(), "MAP", "MapType", 0), row.mapType);
    // An unwritten choice leaves MapType at 5, which sits at list position 2.
    EXPECT_EQ(mapChoiceIndexOf(settings.mapType), row.written ? row.choice : 2);
}

INSTANTIATE_TEST_SUITE_P(Choices, MapChoiceTest,
                         ::testing::Values(MapChoiceRow{0, true, 1}, MapChoiceRow{1, true, 2},
                                           MapChoiceRow{2, true, 5}, MapChoiceRow{3, true, 4},
                                           MapChoiceRow{4, false, 5}, MapChoiceRow{-1, false, 5}));

TEST(SkinDescription, ReadsColoursSizesAndPlacesAndKeepsDefaultsForBadValues) {
    test::TempDir dir;
    test::writeFile(dir.file("drivlook.dsc"),
                    "[Skin]\nAccent=#ff8800\nPanel=not-a-colour\n[Panel]\nFileListWidth=260\n"
                    "GraphHeight=5\n[DigitGps]\nRow=4\n[ButtonStrip]\nOrder=Play, Stop ,|,Mute\n");
    SkinDescription skin = SkinDescription::load(dir.file("drivlook.dsc"));
    EXPECT_EQ(skin.accent, QColor(0xff, 0x88, 0x00));
    // A colour that does not parse leaves the default in place, and GraphHeight=5 is refused the
    // same way.
    EXPECT_EQ(skin.panel, SkinDescription{}.panel);
    EXPECT_EQ(skin.fileListWidth, 260);
    EXPECT_EQ(skin.graphHeight, SkinDescription{}.graphHeight);
    EXPECT_EQ(skin.cells.at("DigitGps").row, 4);
    // CarSignal is absent from the file, so its span of 3 comes from the defaults; the Order items
    // are trimmed of spaces.
    EXPECT_EQ(skin.cells.at("CarSignal").columnSpan, 3);
    EXPECT_EQ(skin.buttons, (std::vector<std::string>{"Play", "Stop", "|", "Mute"}));
}

TEST(SkinDescription, TheShippedDescriptionPlacesEveryDisplay) {
    SkinDescription skin =
        SkinDescription::load(std::string(DRIVLOOK_SOURCE_DIR) + "/src/res/drivlook.dsc");
    for (const char* name :
         {"DigitDateTime", "DigitSpeed", "DigitX", "DigitY", "DigitZ", "DigitGps", "CarSignal"})
        EXPECT_TRUE(skin.cells.count(name)) << name;
    // The shipped Order lists twelve entries.
    EXPECT_EQ(skin.buttons.size(), 12u);
}

}  // namespace
}  // namespace dl

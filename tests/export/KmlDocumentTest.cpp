// The KML document of the log export: its exact text for a small log, and what a real
// KML reader (GDAL's ogrinfo) finds in larger ones.
#include "export/KmlDocument.h"

#include <gtest/gtest.h>

#include "ExternalTools.h"
#include "KmlFixtures.h"
#include "common/TestSupport.h"
#include "export/KmlExportWorker.h"

namespace dl {
namespace {

using test::TempDir;

KmlStyle testStyle() {
    return {.iconServer = "http://icons.example"};
}

// Renders logs as one document, the way the export does. begin takes the first valid fix of any
// log, or nullptr when none has one. Each log opens with beginLog, every fix goes through addFix
// whether valid or not, and end closes the text.
std::string writeDocument(const KmlStyle& style, const std::vector<std::vector<KmlFix>>& logs,
                          KmlDocumentBuilder::EventSecondTest isEvent = {}) {
    KmlDocumentBuilder builder(style, KmlTexts::defaults(), std::move(isEvent));
    const KmlFix* first = nullptr;
    for (const auto& log : logs)
        for (const KmlFix& fix : log)
            if (!first && fix.valid) first = &fix;
    std::string text = builder.begin(first);
    for (const auto& log : logs) {
        builder.beginLog();
        for (const KmlFix& fix : log)
            text += builder.addFix(fix);
    }
    return text + builder.end();
}

// Pins the whole text against a stored file, with the zone set so the local times in the text
// match it. The fixture has 12 fixes, no fix at seconds 0 and 5, heading 270, and second 11 marked
// as an event.
TEST(KmlDocument, SmallLogGivesTheExpectedDocument) {
    test::setTimeZone("UTC-9");
    test::TrackPlan pairPlan{.seconds = 12, .secondsWithoutFix = {0, 5}, .course = 270.0f};
    std::vector<KmlFix> track = test::makeTrack(pairPlan);
    // The event test is given epoch seconds, so startMs / 1000 + 11 picks the twelfth fix.
    auto isEvent = [&](int64_t second) { return second == pairPlan.startMs / 1000 + 11; };
    std::string text = writeDocument(testStyle(), {track}, isEvent);
    std::string expected =
        test::readFile(std::string(DRIVLOOK_SOURCE_DIR) + "/tests/export/data/small-log.kml");
    EXPECT_EQ(text, expected);
}

TEST(KmlDocument, IntervalTenAtOneFixPerSecondAsOgrinfoReadsIt) {
    test::setTimeZone("UTC-9");
    TempDir dir;
    std::vector<std::vector<KmlFix>> logs = {
        test::makeTrack({.seconds = 35, .secondsWithoutFix = {0, 1, 12}}),
        test::makeTrack({.startMs = 1272900000000, .seconds = 25})};
    std::string path = dir.file("route.kml");
    test::writeFile(path, writeDocument(testStyle(), logs));
    // First log: the first valid fix (second 2), then 12 has no fix so 13, then 23, 33.
    // Second log starts again at its first fix: 0, 10, 20.
    test::KmlLayerSummary pointers = test::readKmlLayer(path, "Pointer");
    EXPECT_TRUE(pointers.found);
    EXPECT_EQ(pointers.featureCount, 7);
    // The route is one line through every valid fix of both logs: 32 from the first log and all 25
    // of the second, 57 vertices.
    test::KmlLayerSummary route = test::readKmlLayer(path, "Route");
    EXPECT_EQ(route.featureCount, 1);
    EXPECT_EQ(route.lineVertexCount, 35 - 3 + 25);
}

// With pointers off, all three styles are still written, and the only layer a reader finds is
// Route, carrying all 20 fixes.
TEST(KmlDocument, PointerOffRouteOnHasStylesAndOnlyTheRouteFolder) {
    TempDir dir;
    KmlStyle style = testStyle();
    style.pointer = false;
    std::string text = writeDocument(style, {test::makeTrack({.seconds = 20})});
    EXPECT_NE(text.find("<Style id=\"point_style\">"), std::string::npos);
    EXPECT_NE(text.find("<Style id=\"pointRec_style\">"), std::string::npos);
    EXPECT_NE(text.find("<Style id=\"line_style\">"), std::string::npos);
    EXPECT_EQ(text.find("<Placemark><name>12"), std::string::npos);
    std::string path = dir.file("route-only.kml");
    test::writeFile(path, text);
    EXPECT_EQ(test::kmlLayerNames(path), std::vector<std::string>{"Route"});
    EXPECT_EQ(test::readKmlLayer(path, "Route").lineVertexCount, 20);
}

TEST(KmlDocument, StartsWithByteOrderMarkAndKml21Namespace) {
    std::string text = writeDocument(testStyle(), {test::makeTrack({.seconds = 2})});
    // rfind from position 0 can only match at the start, so this checks that the text begins with
    // the byte-order mark, the XML declaration and the KML 2.1 root.
    EXPECT_EQ(text.rfind("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                         "<kml xmlns=\"http://earth.google.com/kml/2.1\">\n",
                         0),
              0u);
}

TEST(KmlDocument, LanguageTextsAreEscaped) {
    KmlTexts texts = KmlTexts::defaults();
    texts.route = "Route & <line>";
    KmlDocumentBuilder builder(testStyle(), texts);
    // With no fix and no log the document is only its head and end, yet the route folder's name is
    // still written, escaped.
    std::string text = builder.begin(nullptr) + builder.end();
    EXPECT_NE(text.find("<name>Route &amp; &lt;line&gt;</name>"), std::string::npos);
}

struct HeadingCase {
    float course;
    int heading;
};
class KmlHeading : public testing::TestWithParam<HeadingCase> {};

TEST_P(KmlHeading, CourseBecomesSignedHeading) {
    EXPECT_EQ(kmlHeading(GetParam().course), GetParam().heading);
}

// The cases pin the rule. The course is cut to whole degrees (90.7 gives 90), and courses above
// 180 up to 360 come back negative (180.5 gives -180, 359.9 gives -1, 360 gives 0). A course of
// 400 passes through unchanged.
INSTANTIATE_TEST_SUITE_P(Courses, KmlHeading,
                         testing::Values(HeadingCase{270.0f, -90}, HeadingCase{180.0f, 180},
                                         HeadingCase{0.0f, 0}, HeadingCase{90.7f, 90},
                                         HeadingCase{180.5f, -180}, HeadingCase{359.9f, -1},
                                         HeadingCase{360.0f, 0}, HeadingCase{400.0f, 400}));

struct ColorCase {
    int opacity;
    int rgb;
    const char* kml;
};
class KmlColorOrder : public testing::TestWithParam<ColorCase> {};

TEST_P(KmlColorOrder, OpacityBlueGreenRed) {
    EXPECT_EQ(kmlLineColor(GetParam().opacity, GetParam().rgb), GetParam().kml);
}

// The colour is the opacity as two hex digits followed by the int as six, so its low byte comes
// last: opacity 100 is 64 and 255 is 0000FF, giving 640000FF.
INSTANTIATE_TEST_SUITE_P(Colors, KmlColorOrder,
                         testing::Values(ColorCase{100, 255, "640000FF"},
                                         ColorCase{255, 0xFF0000, "FFFF0000"},
                                         ColorCase{0, 0x008080, "00008080"},
                                         ColorCase{16, 0xC0C0C0, "10C0C0C0"}));

}  // namespace
}  // namespace dl

// Units, clock and date order as a user meets them, in one table under a US and a German
// desktop: chosen on the Display page of Drivlook Setting, they reach the front pane's
// overlay, the digits, the image information, the log information pane and the speed
// thresholds of the log search and the card search (which still search in km/h); given to
// drivlook-cli, they reach the printed sheet (read back by pdftotext), the CSV (read back by
// Python's csv module), the MP4's burnt-in overlay (decoded by ffmpeg) and the KML pointers'
// descriptions (read back by ogrinfo).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

#include "ExternalTools.h"
#include "app/DisplayFormat.h"
#include "cli/RunCli.h"
#include "control/CDlgViewerSetting.h"
#include "control/CNQDigit.h"
#include "control/CPaneLogInfo.h"
#include "control/CPaneLogSearch.h"
#include "control/CPaneVideo.h"
#include "control/CWndImgInfoPanel.h"
#include "control/CWndPanePanel.h"
#include "control/CWndSearch.h"
#include "control/cardsearch/CardSearchPane.h"
#include "gui/CardSearchDock.h"
#include "gui/MainCommands.h"
#include "gui/PlaybackSession.h"
#include "gui/WindowFixture.h"
#include "platform/CFormat.h"
#include "platform/ProfileFile.h"
#include "samplecard/NmeaLogWriter.h"
#include "samplecard/SampleCard.h"
#include "samplecard/SampleDrive.h"

namespace dl {
namespace {

// The recording starts at 2012-05-01 14:03:07 (UTC).
struct UnitsCase {
    // Becomes the test's name suffix through the name generator at the end of the instantiation,
    // so each row's name must be unique and made only of letters and digits.
    const char* name;
    // Set as LC_ALL both in this process (SetUp) and in the environment of every drivlook-cli run;
    // a locale the system lacks fails the row in SetUp.
    const char* locale;
    // Picks index 1 of the speed and distance lists, "--units imperial" and the 1.609344
    // km-per-mile conversion in the expectations; false keeps km/h.
    bool imperial;
    // Picks index 1 of the clock list, "--clock 12" and a stored ClockHours of 12.
    bool twelveHour;
    // Picks index 1 of the date order list and "--date-order locale"; false keeps the recorder's
    // year-first order.
    bool localeOrder;
    const char* date;   // of the recording's day
    const char* clock;  // of its start
    // The text expected after every speed: the digit's unit, the spin box suffix, the log search
    // label and the KML cell.
    const char* unit;
};

class DisplayUnits : public test::WindowFixture, public testing::WithParamInterface<UnitsCase> {
  protected:
    // Order matters: the locale and the card are in place before WindowFixture::SetUp runs, so the
    // window is built under the row's locale.
    void SetUp() override {
        test::setTimeZone("UTC");
        const UnitsCase& row = GetParam();
        // The desktop's locale: the date order the settings read, and the process's numbers.
        localeEnv_.emplace("LC_ALL", row.locale);
        // Copied into a std::string because the pointer setlocale returns may be overwritten by
        // the next setlocale call; TearDown restores it.
        previousLocale_ = setlocale(LC_ALL, nullptr);
        // The viewer runs in the desktop's locale: numbers would take its decimal comma.
        ASSERT_NE(setlocale(LC_ALL, row.locale), nullptr) << row.locale << " is not installed";
        // A failing ASSERT returns from SetUp here, before WindowFixture::SetUp runs.
        ASSERT_TRUE(samplecard::writeCard(card_.path(),
                                          samplecard::clockedEventPlan(kStart, std::nullopt),
                                          samplecard::smallPictureCard()));
        WindowFixture::SetUp();
    }
    void TearDown() override { setlocale(LC_ALL, previousLocale_.c_str()); }

    // The Display page of Drivlook Setting, as the user fills it in.
    void chooseOnDisplayPage() {
        const UnitsCase& row = GetParam();
        // Queued before the dialog opens, so it fires inside the dialog's modal event loop and
        // finds the dialog as the active modal widget; an ASSERT in it leaves only the lambda.
        QTimer::singleShot(0, [&row] {
            auto* dialog = qobject_cast<CDlgViewerSetting*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // Index 1 of each list is the non-default choice, as the stored values checked in the
            // first test show; index 0 is the default.
            dialog->pages()->setCurrentIndex(1);
            dialog->speedUnitList()->setCurrentIndex(row.imperial ? 1 : 0);
            dialog->distanceUnitList()->setCurrentIndex(row.imperial ? 1 : 0);
            dialog->clockList()->setCurrentIndex(row.twelveHour ? 1 : 0);
            dialog->dateOrderList()->setCurrentIndex(row.localeOrder ? 1 : 0);
            dialog->accept();
        });
        frame->commands().showViewerSettings();
    }

    // A speed of the card (km/h) as the row shows it.
    std::string speedShown(double kmh) const {
        // Rounds half up by adding 0.5 before truncating, which holds for speeds of zero or more;
        // 96.56 km/h shows as 60 mph (60.0 + 0.5) or 97 km/h (97.06).
        const int value = int((GetParam().imperial ? kmh / 1.609344 : kmh) + 0.5);
        return std::to_string(value) + " " + GetParam().unit;
    }

    // withRowOptions false leaves the settings' defaults in force, which is how the plain MP4 and
    // both KML runs are made.
    test::CliResult cli(std::vector<std::string> arguments, bool withRowOptions = true) {
        const UnitsCase& row = GetParam();
        arguments.insert(arguments.begin(), {"--program-folder", DRIVLOOK_PROGRAM_DIR});
        if (withRowOptions)
            arguments.insert(arguments.end(),
                             {"--units", row.imperial ? "imperial" : "metric", "--clock",
                              row.twelveHour ? "12" : "24", "--date-order",
                              row.localeOrder ? "locale" : "recorder"});
        // The child gets the fixture's config folder, UTC and the row's locale, so it runs on the
        // same desktop as the window.
        return test::runCli("XDG_CONFIG_HOME=" + config.path() + " TZ=UTC LC_ALL=" + row.locale,
                            arguments);
    }

    // With the zone set to UTC in SetUp, this local time equals the UTC start named above the case
    // struct.
    static inline const SYSTEMTIME kStart = samplecard::makeLocalTime(2012, 5, 1, 14, 3, 7);
    test::TempDir card_, out_;
    std::string previousLocale_;
    std::optional<test::ScopedEnv> localeEnv_;
};

TEST_P(DisplayUnits, TheWindowShowsTheChoicesOfTheDisplayPage) {
    const UnitsCase& row = GetParam();
    chooseOnDisplayPage();
    // Read from disk after accept, so this proves the Display page choices were saved, not only
    // shown.
    const ProfileFile stored = ProfileFile::load(context.settings.settingsFile());
    EXPECT_EQ(stored.getInt("DISPLAY", "SpeedUnit", -1), row.imperial ? 1 : 0);
    EXPECT_EQ(stored.getInt("DISPLAY", "ClockHours", -1), row.twelveHour ? 12 : 24);
    EXPECT_EQ(stored.getInt("DISPLAY", "DateOrder", -1), row.localeOrder ? 1 : 0);
    loadFirstEvent(card_.path());

    const PaneFrameData& shown = panel().panes()->pane(0)->frame();
    // The expected date and clock texts only hold if this first frame carries kStart.
    ASSERT_EQ(shown.time, kStart) << "the event's first frame";
    ASSERT_TRUE(shown.gpsValid);
    const std::string stamp = std::string(row.date) + " " + row.clock;
    // Built from the frame's own km/h, so the expected text follows the card's data.
    const std::string speed = speedShown(shown.speedKmh);
    {
        SCOPED_TRACE("pane overlay");
        std::string clock = row.clock;
        // Position 8 follows "hh:mm:ss": "02:03:07 PM" becomes "02:03:07 .00 PM", while "14:03:07"
        // gets " .00" on its end.
        clock.insert(8, " .00");  // the hundredths before AM/PM
        EXPECT_EQ(panel().panes()->pane(0)->currentOverlay().time,
                  std::string(row.date) + "  " + clock);
    }
    {
        SCOPED_TRACE("digits");
        EXPECT_EQ(panel().digit("DigitDateTime")->value().toStdString(), stamp);
        EXPECT_EQ(panel().digit("DigitSpeed")->value().toStdString() + " " +
                      panel().digit("DigitSpeed")->unit().toStdString(),
                  speed);
    }
    {
        SCOPED_TRACE("image information and log information pane");
        EXPECT_EQ(panel().imageInfo()->lines().speed, "Speed : " + speed);
        std::map<std::string, std::string> rows;
        for (const InfoRow& info : panel().logInfo()->rows())
            rows[info.label] = info.value;
        EXPECT_EQ(rows["Recorder Time"], ": " + stamp);
        // rfind at 0 tests a prefix: the row must begin with the converted speed and an opening
        // bracket.
        EXPECT_EQ(rows["Speed"].rfind(": " + speed + " [", 0), 0u) << rows["Speed"];
    }
    {
        SCOPED_TRACE("log search threshold");
        CPaneLogSearch* search = panel().logSearch();
        EXPECT_EQ(search->speedUnitLabel()->text().toStdString(), row.unit);
        // The default 80 km/h carried over: 50 mph, searched as 80 km/h.
        EXPECT_EQ(search->speedEdit()->text().toStdString(), row.imperial ? "50" : "80");
        search->speedBox()->setChecked(true);
        search->speedEdit()->setText("60");
        ASSERT_TRUE(search->criteria());
        // 60 mph is 96.56 km/h, rounded to 97; the criteria stay in km/h whatever is shown.
        EXPECT_EQ(search->criteria()->speedKmh, row.imperial ? 97 : 60);
    }
    {
        SCOPED_TRACE("card search threshold and hits");
        CardSearchPane* search = frame->cardSearch()->pane();
        EXPECT_EQ(search->speedSpin()->suffix().toStdString(), std::string(" ") + row.unit);
        // The default 100 km/h is 62.14 mph, shown as 62.
        EXPECT_EQ(search->speedSpin()->value(), row.imperial ? 62 : 100);
        search->speedBox()->setChecked(true);
        search->speedSpin()->setValue(60);
        EXPECT_EQ(search->criteria().speedOverKmh, row.imperial ? 97 : 60);
        CardHit hit;
        hit.kind = HitKind::Speed;
        hit.value = 96.56;
        // Formatted with the default QLocale, so the decimal separator expected is the one that
        // locale uses.
        const QString value = QLocale().toString(row.imperial ? 60.0 : 96.6, 'f', 1);
        EXPECT_EQ(search->valueText(hit), value + " " + row.unit);
    }
}

TEST_P(DisplayUnits, PrintCsvAndMp4FollowTheCommandLine) {
    const UnitsCase& row = GetParam();
    const std::string csv = out_.file("event.csv");
    test::CliResult result = cli({"export-csv", card_.path(), "--event", "0", "--out", csv});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const nlohmann::json rows = test::csvRows(csv);
    ASSERT_GT(rows.size(), 1u);
    const nlohmann::json& header = rows[0];
    // Column 3 is speed_kmh (checked below); its first value is the base for the mph column and
    // the printed speed.
    const double firstKmh = std::stod(rows[1][3].get<std::string>());
    {
        SCOPED_TRACE("CSV");
        EXPECT_EQ(header[3], "speed_kmh") << "the SI columns stay where they are";
        const bool hasMph = header.back() == "speed_mph";
        EXPECT_EQ(hasMph, row.imperial);
        // The mph column is only appended on the end, with two decimals, and only for imperial
        // rows.
        if (hasMph) EXPECT_EQ(rows[1].back(), formatC("%.2f", firstKmh / 1.609344));
        // The CSV keeps ISO time in UTC whatever the clock and date-order choices.
        EXPECT_EQ(rows[1][0].get<std::string>().rfind("2012-05-01T14:03:07", 0), 0u);
    }
    {
        SCOPED_TRACE("printed sheet");
        const std::string pdf = out_.file("sheet.pdf");
        result = cli({"print", card_.path(), "--event", "0", "--pdf", pdf});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::string text = test::pdfText(pdf);
        // Blanks are removed from the expected text, as withoutBlanks is applied to it, so the
        // line is matched without its spacing; 2012-05-01 was a Tuesday.
        EXPECT_NE(text.find(test::withoutBlanks(std::string(":") + row.date + "(Tue)" + row.clock)),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find(test::withoutBlanks("Speed:" + speedShown(firstKmh))),
                  std::string::npos)
            << text;
    }
    {
        SCOPED_TRACE("MP4 overlay");
        // The same export with the settings' defaults: the burnt-in speed line (top band)
        // and time stamp (bottom band) differ exactly where the row's texts do.
        const std::string chosen = out_.file("chosen.mp4"), plain = out_.file("plain.mp4");
        // Two exports of the same event and camera: one with the row's options, one with the
        // defaults.
        ASSERT_EQ(
            cli({"export-mp4", card_.path(), "--event", "0", "--cameras", "1", "--out", chosen})
                .exitCode,
            0);
        ASSERT_EQ(
            cli({"export-mp4", card_.path(), "--event", "0", "--cameras", "1", "--out", plain},
                false)
                .exitCode,
            0);
        const nlohmann::json video = test::streamOfType(test::probeStreams(chosen), "video");
        ASSERT_FALSE(video.is_null());
        const int width = video["width"], height = video["height"];
        // Each frame comes back as width times height grey bytes, indexed row by row below.
        const std::string a = test::decodeVideoFramesGrey(chosen, width, height).at(0);
        const std::string b = test::decodeVideoFramesGrey(plain, width, height).at(0);
        auto rowsDiffer = [&](int first, int last) {
            int differing = 0;
            for (int y = first; y < last; ++y)
                for (int x = 0; x < width; ++x) {
                    const size_t at = size_t(y) * size_t(width) + size_t(x);
                    // Only a change of more than 40 grey levels counts, and a band differs only
                    // with more than 20 such pixels, which keeps small differences between encodes
                    // from counting.
                    differing += std::abs(int(uint8_t(a[at])) - int(uint8_t(b[at]))) > 40;
                }
            return differing > 20;
        };
        // 72 pixel rows at the top hold the speed line and 72 at the bottom the time stamp.
        const int band = 72;
        EXPECT_EQ(rowsDiffer(0, band), row.imperial) << "speed line";
        // Either a 12-hour clock or the locale's date order changes the stamp; the first row
        // changes nothing, so no band may differ there.
        EXPECT_EQ(rowsDiffer(height - band, height), row.twelveHour || row.localeOrder)
            << "time stamp";
        // Between the bands both exports must show the same picture.
        EXPECT_FALSE(rowsDiffer(band, height - band)) << "the picture";
    }
}

// The speed row of the first pointer's description, as ogrinfo reads the document: the
// number and the unit after it.
std::pair<double, std::string> firstPointerSpeed(const std::string& kml) {
    const std::vector<std::string> layers = test::kmlLayerNames(kml);
    std::string description;
    // Takes the description of feature 0, else of feature 1, in the first layer.
    for (int fid : {0, 1})
        if (!layers.empty() && description.empty())
            description = test::ogrField(kml, layers[0].c_str(), fid, "description");
    // "<tr><td>Speed</td><td>40.3km/h</td></tr>"
    const size_t label = description.find("Speed</td><td>");
    // With no speed label the whole description comes back as the unit, so a failing check prints
    // it.
    if (label == std::string::npos) return {0, description};
    const size_t value = label + std::string("Speed</td><td>").size();
    const std::string cell = description.substr(value, description.find("</td>", value) - value);
    // Digits, points, commas and minus make the number; the rest is the unit: "40.3km/h" gives
    // 40.3 and "km/h".
    const size_t unit = cell.find_first_not_of("0123456789.,-");
    std::string number = cell.substr(0, unit);
    // A decimal comma is turned into a point and read with the C locale, so the parse does not
    // depend on the desktop.
    std::replace(number.begin(), number.end(), ',', '.');
    return {QLocale::c().toDouble(QString::fromStdString(number)),
            unit == std::string::npos ? "" : cell.substr(unit)};
}

TEST_P(DisplayUnits, KmlPointersFollowTheCommandLine) {
    const UnitsCase& row = GetParam();
    const auto samples = samplecard::makeDriveSamples(kStart, 20);
    // Written under the row's locale: the log keeps its decimal points all the same.
    const std::string log = samplecard::writeNmeaLog(card_.path() + "/log", 1, samples);
    ASSERT_FALSE(log.empty());
    const std::string chosen = out_.file("chosen.kml"), plain = out_.file("plain.kml");
    // Only --units is passed; the clock and date-order options of the row are left out.
    test::CliResult result =
        cli({"export-kml", log, "--out", chosen, "--units", row.imperial ? "imperial" : "metric"},
            false);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    result = cli({"export-kml", log, "--out", plain}, false);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const double kmh = samples[0].speedKmh;
    const auto [shown, unit] = firstPointerSpeed(chosen);
    EXPECT_EQ(unit, row.unit);
    // 0.11 allows for a speed written with one decimal.
    EXPECT_NEAR(shown, row.imperial ? kmh / 1.609344 : kmh, 0.11);
    const auto [plainShown, plainUnit] = firstPointerSpeed(plain);
    EXPECT_EQ(plainUnit, "km/h") << "the settings' default";
    EXPECT_NEAR(plainShown, kmh, 0.11);
}

// The four rows set each choice on and off, two under each locale, with German rows giving the
// day-first date only when the locale's order is chosen.
INSTANTIATE_TEST_SUITE_P(
    Desktops, DisplayUnits,
    testing::Values(UnitsCase{"UsMetricAsRecorded", "en_US.UTF-8", false, false, false,
                              "2012.05.01", "14:03:07", "km/h"},
                    UnitsCase{"UsImperialTwelveHourLocaleDate", "en_US.UTF-8", true, true, true,
                              "05/01/2012", "02:03:07 PM", "mph"},
                    UnitsCase{"GermanImperialLocaleDate", "de_DE.UTF-8", true, false, true,
                              "01.05.2012", "14:03:07", "mph"},
                    UnitsCase{"GermanMetricTwelveHour", "de_DE.UTF-8", false, true, false,
                              "2012.05.01", "02:03:07 PM", "km/h"}),
    [](const testing::TestParamInfo<UnitsCase>& info) { return info.param.name; });

}  // namespace
}  // namespace dl

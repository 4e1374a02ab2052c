// View ▸ Gauges in the real window (offscreen) against drivlook-cli export-mp4 --gauges: the
// speed dial, G ball and signal lamps the front pane draws over its picture are the ones
// burnt into the MP4's frame (the gauge region of a grab of the pane, brought to the MP4's
// size, matches the MP4's far better than the same region of an export without gauges),
// and the menu item turns them off again and is remembered.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <cmath>

#include "ExternalTools.h"
#include "cli/RunCli.h"
#include "control/CPaneVideo.h"
#include "control/CWndPanePanel.h"
#include "control/CWndSearch.h"
#include "drawing/GaugeOverlay.h"
#include "gui/MainCommands.h"
#include "gui/MainMenu.h"
#include "gui/PlaybackSession.h"
#include "gui/WindowFixture.h"
#include "platform/ProfileFile.h"

namespace dl {
namespace {

// The change from one grey picture to another of the same size, pixel by pixel.
struct GreyDelta {
    std::vector<int> values;

    static GreyDelta of(const QImage& on, const QImage& off) {
        GreyDelta delta;
        for (int y = 0; y < on.height(); ++y)
            for (int x = 0; x < on.width(); ++x)
                delta.values.push_back(int(on.constScanLine(y)[x]) - int(off.constScanLine(y)[x]));
        return delta;
    }
    double meanMagnitude() const {
        double sum = 0;
        for (int value : values)
            sum += std::abs(value);
        return sum / double(values.size());
    }
    double meanDifference(const GreyDelta& other) const {
        double sum = 0;
        for (size_t i = 0; i < values.size(); ++i)
            sum += std::abs(values[i] - other.values[i]);
        return sum / double(values.size());
    }
};

class GaugesWindow : public test::PictureCardWindowFixture {
  protected:
    // The first frame of the front camera's MP4 export, as grey rows.
    QImage exportedFirstFrame(bool gauges) {
        const std::string path = out_.file(gauges ? "gauges.mp4" : "plain.mp4");
        std::vector<std::string> arguments = {"--program-folder",
                                              DRIVLOOK_PROGRAM_DIR,
                                              "export-mp4",
                                              card_->root(),
                                              "--event",
                                              "0",
                                              "--cameras",
                                              "1",
                                              "--out",
                                              path};
        if (gauges) arguments.push_back("--gauges");
        test::CliResult result =
            test::runCli("XDG_CONFIG_HOME=" + out_.path() + " TZ=UTC", arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const nlohmann::json video = test::streamOfType(test::probeStreams(path), "video");
        if (video.is_null()) return {};
        const int width = video["width"], height = video["height"];
        const std::string grey = test::decodeVideoFramesGrey(path, width, height).at(0);
        return QImage(reinterpret_cast<const uchar*>(grey.data()), width, height, width,
                      QImage::Format_Grayscale8)
            .copy();
    }
    static QImage scaledTo(const QImage& image, const QSize& size) {
        return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    test::TempDir out_;
};

TEST_F(GaugesWindow, ThePaneDrawsTheGaugesTheMp4Shows) {
    QAction* item = frame->menu().action("ViewGauges");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isCheckable());
    item->trigger();
    EXPECT_TRUE(panel().panes()->gaugesShown());
    loadFirstEvent(card_->root());
    CPaneVideo* front = panel().panes()->pane(0);
    ASSERT_TRUE(front->frame().gpsValid);
    auto grabGauges = [&] {
        const QImage pane = front->grab().toImage().convertToFormat(QImage::Format_Grayscale8);
        return pane.copy(gaugeRect(pane.rect()));
    };
    const QImage paneOn = grabGauges();
    item->trigger();
    EXPECT_FALSE(panel().panes()->gaugesShown());
    const QImage paneOff = grabGauges();
    EXPECT_EQ(ProfileFile::load(context.settings.settingsFile()).getInt("DISPLAY", "Gauges", -1),
              0);

    const QImage withGauges = exportedFirstFrame(true);
    const QImage without = exportedFirstFrame(false);
    ASSERT_FALSE(withGauges.isNull());
    const QRect exported = gaugeRect(withGauges.rect());
    // What the gauges change in each picture, the pane's brought to the MP4's size.
    const GreyDelta mp4 = GreyDelta::of(withGauges.copy(exported), without.copy(exported));
    const GreyDelta pane =
        GreyDelta::of(scaledTo(paneOn, exported.size()), scaledTo(paneOff, exported.size()));
    const double strength = mp4.meanMagnitude();
    ASSERT_GT(strength, 10.0) << "the MP4 has gauges";
    EXPECT_LT(pane.meanDifference(mp4), strength * 0.35)
        << "the pane's gauges against the MP4's (the gauges change " << strength << " on average)";
}

}  // namespace
}  // namespace dl

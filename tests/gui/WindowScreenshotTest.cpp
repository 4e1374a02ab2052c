// The real window, skinned as the viewer skins it, at the sizes people use (and, run again
// under QT_SCALE_FACTOR=1.5, at 150 %): every list column, label, button and display shows
// its texts whole, the playback buttons neither overlap nor leave the window, the pictures
// keep their room, and a screenshot of each size is saved (into DRIVLOOK_SCREENSHOT_DIR
// when it is set: the manual's pictures are made this way).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>

#include "catalogue/CardFixture.h"
#include "common/TestSupport.h"
#include "control/CNQButton.h"
#include "control/CNQCarSignal.h"
#include "control/CNQDigit.h"
#include "control/CWndPanePanel.h"
#include "control/CWndSearch.h"
#include "control/SkinStyle.h"
#include "gui/CMainBackPanel.h"
#include "gui/CMainFrame.h"
#include "gui/MainCommands.h"
#include "gui/PlaybackSession.h"
#include "gui/TextFit.h"
#include "platform/FileSearch.h"
#include "samplecard/CodecPictures.h"

namespace dl {
namespace {

struct ScreenCase {
    int width;
    int height;
    FileListKind loaded;
};

void PrintTo(const ScreenCase& c, std::ostream* out) {
    *out << c.width << "x" << c.height;
}

class WindowScreenshotTest : public ::testing::TestWithParam<ScreenCase> {
  protected:
    static void SetUpTestSuite() {
        test::setTimeZone("UTC");
        samplecard::SampleCardOptions options;
        options.pictures = samplecard::codecPictures();
        options.framesPerSecond = 4;
        options.resolutionCode = 2;
        card_ = new test::SampleCard(options);
    }
    static void TearDownTestSuite() {
        delete card_;
        card_ = nullptr;
    }

    void SetUp() override {
        AppContext::initialise(context, DRIVLOOK_PROGRAM_DIR);
        skin = SkinDescription::load(joinPath(DRIVLOOK_PROGRAM_DIR, "drivlook.dsc"));
        applySkin(skin);
        frame = std::make_unique<CMainFrame>(context, skin, AppFonts::fromSystemFont(QFont()));
        frame->setPrompts(&prompts);
        frame->setMountSource([this] { return mountTable; });
        frame->resize(GetParam().width, GetParam().height);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }

    static test::SampleCard* card_;
    test::TempDir config;
    test::ScopedEnv xdg{"XDG_CONFIG_HOME", config.path().c_str()};
    AppContext context;
    SkinDescription skin;
    test::ScriptedPrompts prompts{context.texts};
    std::vector<MountEntry> mountTable{{"/", "ext4", "/dev/root"}};
    std::unique_ptr<CMainFrame> frame;
};

test::SampleCard* WindowScreenshotTest::card_ = nullptr;

// Each shown column of a list is as wide as its header and its widest text (the first
// with its check box), and together they fit the view without scrolling sideways.
void expectColumnsFit(QTreeWidget* list, const char* name) {
    const QFontMetrics metrics(list->font());
    const QFontMetrics header(list->header()->font());
    const int checkBox = list->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, list);
    int total = 0;
    for (int column = 0; column < list->columnCount(); ++column) {
        if (list->isColumnHidden(column)) continue;
        const int width = list->columnWidth(column);
        total += width;
        EXPECT_LE(header.horizontalAdvance(list->headerItem()->text(column)) + 12, width)
            << name << " header of column " << column;
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            const QString text = list->topLevelItem(row)->text(column);
            EXPECT_LE(metrics.horizontalAdvance(text) + 8 + (column == 0 ? checkBox : 0), width)
                << name << " column " << column << ": " << text.toStdString();
        }
    }
    EXPECT_LE(total, list->viewport()->width()) << name;
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << name;
}

// The panel's own displays: digits, play time and car signals keep their texts whole.
void expectDisplaysFit(CMainBackPanel& panel) {
    for (const char* name :
         {"DigitDateTime", "DigitSpeed", "DigitX", "DigitY", "DigitZ", "DigitGps"}) {
        CNQDigit* digit = panel.digit(name);
        EXPECT_LE(QFontMetricsF(digit->valueFont()).horizontalAdvance(digit->value()),
                  digit->valueBox().width())
            << name << " \"" << digit->value().toStdString() << "\"";
    }
    CNQCarSignal* signalBox = panel.carSignal();
    const QFontMetricsF lampFont(signalBox->labelFont());
    for (const auto& lamp : signalBox->lampCells())
        EXPECT_LE(lampFont.horizontalAdvance(lamp.name), lamp.cell.width() - 2)
            << "car signal \"" << lamp.name.toStdString() << "\"";
}

TEST_P(WindowScreenshotTest, TextsFitButtonsStayApartAndTheScreenshotIsSaved) {
    frame->openCard(card_->root());
    CMainBackPanel& panel = *frame->panel();
    CWndSearch& fileList = *panel.fileList();
    fileList.showList(GetParam().loaded);
    fileList.setChecked(GetParam().loaded, 0, true);
    frame->commands().loadTicked(GetParam().loaded);
    ASSERT_EQ(panel.loadedList()->count(), 1);
    frame->session().core().settlePictures();
    QApplication::processEvents();

    EXPECT_LE(frame->minimumSizeHint().width(), GetParam().width);
    const char* names[] = {"event", "normal", "memo", "log"};
    for (int kind = 0; kind < kFileListCount; ++kind) {
        fileList.showList(FileListKind(kind));
        QApplication::processEvents();
        expectColumnsFit(fileList.list(FileListKind(kind)), names[kind]);
    }
    fileList.showList(GetParam().loaded);
    QApplication::processEvents();

    std::vector<QRect> placed;
    const QRect window = frame->rect();
    for (const auto& [name, button] : panel.buttons()) {
        const QRect at(button->mapTo(frame.get(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(window.contains(at)) << name;
        for (const QRect& other : placed)
            EXPECT_FALSE(at.intersects(other)) << name;
        placed.push_back(at);
    }

    test::expectWidgetTextsFit(frame.get());
    expectDisplaysFit(panel);
    // The pictures get the room the side columns leave: at least 3/8 of the window's width.
    EXPECT_GE(panel.panes()->width(), GetParam().width * 3 / 8);

    const char* folder = std::getenv("DRIVLOOK_SCREENSHOT_DIR");
    test::TempDir temporary;
    // Scaled runs (QT_SCALE_FACTOR) name their pictures by the scale.
    const qreal ratio = frame->devicePixelRatio();
    const std::string scale = ratio == 1.0 ? "" : "@" + QString::number(ratio).toStdString() + "x";
    const std::string shot = joinPath(folder ? folder : temporary.path(),
                                      "window-" + std::to_string(GetParam().width) + "x" +
                                          std::to_string(GetParam().height) + scale + ".png");
    ASSERT_TRUE(frame->grab().save(QString::fromStdString(shot)));
    EXPECT_EQ(QImage(QString::fromStdString(shot)).size(),
              QSize(GetParam().width, GetParam().height) * frame->devicePixelRatio());
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowScreenshotTest,
                         ::testing::Values(ScreenCase{1024, 700, FileListKind::Event},
                                           ScreenCase{1280, 800, FileListKind::Normal},
                                           ScreenCase{1920, 1080, FileListKind::Log}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace dl

// Every check box and radio button of the window and of the dialogs its commands open,
// skinned as the viewer ships, shows an indicator that stands out from what is around it:
// measured on the rendered pixels, at least 3:1 in the WCAG sense, ticked and clear. The
// dialogs' labels and buttons show their texts whole (run again at 150 % scaling).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <map>

#include "control/CPaneLogSearch.h"
#include "control/CWndSearch.h"
#include "control/SkinStyle.h"
#include "gui/CardSearchDock.h"
#include "gui/GuiTools.h"
#include "gui/MainCommands.h"
#include "gui/MainMenu.h"
#include "gui/PlaybackSession.h"
#include "gui/TextFit.h"
#include "gui/WindowFixture.h"
#include "platform/FileSearch.h"

namespace dl {
namespace {

constexpr double kLeastContrast = 3.0;

double luminance(QRgb colour) {
    auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) +
           0.0722 * channel(qBlue(colour));
}

double contrast(QRgb a, QRgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The indicator's contrast with the colour around it: the commonest colour of a ring a few
// pixels outside it is the background; the indicator's outline or fill is what reaches the
// ninetieth percentile of its pixels' contrasts with that colour.
double indicatorContrast(const QImage& shot, QRect indicator) {
    const qreal ratio = shot.devicePixelRatio();
    indicator = QRect((indicator.topLeft() * ratio), (indicator.size() * ratio));
    std::map<QRgb, int> around;
    const QRect ring = indicator.adjusted(-3, -3, 3, 3);
    for (int x = ring.left(); x <= ring.right(); ++x)
        for (int y : {ring.top(), ring.bottom()})
            if (shot.rect().contains(x, y)) ++around[shot.pixel(x, y)];
    for (int y = ring.top(); y <= ring.bottom(); ++y)
        for (int x : {ring.left(), ring.right()})
            if (shot.rect().contains(x, y)) ++around[shot.pixel(x, y)];
    if (around.empty()) return 0;
    const QRgb background =
        std::max_element(around.begin(), around.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
    std::vector<double> contrasts;
    for (int y = indicator.top(); y <= indicator.bottom(); ++y)
        for (int x = indicator.left(); x <= indicator.right(); ++x)
            if (shot.rect().contains(x, y))
                contrasts.push_back(contrast(shot.pixel(x, y), background));
    if (contrasts.empty()) return 0;
    std::sort(contrasts.begin(), contrasts.end());
    return contrasts[contrasts.size() * 9 / 10];
}

QRect indicatorRect(QAbstractButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
    QRect rect = button->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, button);
    return rect.translated(button->mapTo(button->window(), QPoint(0, 0)));
}

// Each enabled, shown box of window: its contrast as it is and toggled.
void expectVisibleIndicators(QWidget* window, const std::string& where) {
    std::vector<QAbstractButton*> boxes;
    for (auto* box : window->findChildren<QCheckBox*>())
        boxes.push_back(box);
    for (auto* box : window->findChildren<QRadioButton*>())
        boxes.push_back(box);
    for (QAbstractButton* box : boxes) {
        if (!box->isVisibleTo(window) || !box->isEnabled()) continue;
        const QRect indicator = indicatorRect(box);
        const double asIs = indicatorContrast(window->grab().toImage(), indicator);
        const bool exclusive = box->autoExclusive() && box->isChecked();
        double toggled = asIs;
        if (!exclusive) {  // a ticked radio button cannot be cleared by itself
            const QSignalBlocker quiet(box);
            box->setChecked(!box->isChecked());
            toggled = indicatorContrast(window->grab().toImage(), indicator);
            box->setChecked(!box->isChecked());
        }
        EXPECT_GE(std::min(asIs, toggled), kLeastContrast)
            << where << ": \"" << box->text().toStdString() << "\" " << asIs << " / " << toggled;
    }
}

// The check boxes of every shown page of window (the pages of its tab widgets in turn).
void expectIndicatorsOnEveryPage(QWidget* window, const std::string& where) {
    expectVisibleIndicators(window, where);
    for (auto* tabs : window->findChildren<QTabWidget*>()) {
        const int shown = tabs->currentIndex();
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            expectVisibleIndicators(window, where + " / " + tabs->tabText(page).toStdString());
        }
        tabs->setCurrentIndex(shown);
    }
}

class WindowContrastTest : public test::PictureCardWindowFixture {
  protected:
    void SetUp() override {
        skin = SkinDescription::load(joinPath(DRIVLOOK_PROGRAM_DIR, "drivlook.dsc"));
        applySkin(skin);
        WindowFixture::SetUp();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        tools = std::make_unique<GuiTools>(*frame);
        frame->setTools(tools.get());
        frame->openCard(card_->root());
    }
    void TearDown() override { frame->setTools(nullptr); }

    void load(FileListKind kind) {
        panel().fileList()->setChecked(kind, 0, true);
        frame->commands().loadTicked(kind);
        ASSERT_GE(panel().loadedList()->count(), 1);
        frame->session().core().settlePictures();
        QApplication::processEvents();
    }

    SkinDescription skin;
    std::unique_ptr<GuiTools> tools;
};

TEST_F(WindowContrastTest, TheWindowsCheckBoxesStandOut) {
    load(FileListKind::Event);
    panel().logTabs()->setCurrentWidget(panel().logSearch());
    QApplication::processEvents();
    expectVisibleIndicators(frame.get(), "main window");

    // The ticked and clear rows of the file list.
    QTreeWidget* list = panel().fileList()->list(FileListKind::Event);
    ASSERT_GE(list->topLevelItemCount(), 2);
    const QImage shot = frame->grab().toImage();
    for (int row = 0; row < 2; ++row) {
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.rect = list->visualItemRect(list->topLevelItem(row));
        option.features =
            QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        QRect indicator =
            list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
        indicator.translate(list->viewport()->mapTo(frame.get(), QPoint(0, 0)));
        EXPECT_GE(indicatorContrast(shot, indicator), kLeastContrast) << "file list row " << row;
    }

    frame->cardSearch()->show();
    QApplication::processEvents();
    expectIndicatorsOnEveryPage(frame.get(), "card search");
}

struct DialogCase {
    const char* name;
    FileListKind loaded;
    const char* command;  // the menu item that opens the dialog
};

void PrintTo(const DialogCase& c, std::ostream* out) {
    *out << c.name;
}

class DialogContrastTest : public WindowContrastTest,
                           public ::testing::WithParamInterface<DialogCase> {};

TEST_P(DialogContrastTest, CheckBoxesAndRadioButtonsStandOutAndTextsFit) {
    load(GetParam().loaded);
    bool measured = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible()) return;
        look.stop();
        measured = true;
        expectIndicatorsOnEveryPage(dialog, GetParam().name);
        // Every page of the dialog shows its labels and buttons whole.
        auto pages = dialog->findChildren<QTabWidget*>();
        test::expectWidgetTextsFit(dialog);
        for (auto* tabs : pages)
            for (int page = 0; page < tabs->count(); ++page) {
                tabs->setCurrentIndex(page);
                SCOPED_TRACE(tabs->tabText(page).toStdString());
                test::expectWidgetTextsFit(dialog);
            }
        dialog->close();
    });
    look.start(50);
    frame->menu().action(GetParam().command)->trigger();
    EXPECT_TRUE(measured) << "no dialog opened";
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogContrastTest,
    ::testing::Values(DialogCase{"ViewerSetting", FileListKind::Event, "FileViewerSetting"},
                      DialogCase{"SaveJpeg", FileListKind::Event, "ToolSaveJpg"},
                      DialogCase{"SaveAvi", FileListKind::Event, "ToolSaveAvi"},
                      DialogCase{"Backup", FileListKind::Event, "ToolBackup"},
                      DialogCase{"DeviceSetting", FileListKind::Event, "ToolSetting"},
                      DialogCase{"SaveKml", FileListKind::Log, "ToolConvertKml"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dl

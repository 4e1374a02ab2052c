/*
 * Builds the viewer's main panel from the skin: a horizontal splitter holds a left file-list
 * column, a stretching video column and a side column with the map, the play time and the
 * readings. Below the splitter sits a bottom row with the G-sensor graph and the log tabs. The
 * constructor calls the build methods in order; each one creates its widgets and stores pointers
 * in members that the accessors hand out and that scaleColumns and displayFormatChanged later
 * read. Strip buttons and digits are kept in maps keyed by skin name. scaleColumns runs at
 * construction, on each resize, when the file list reports fitted columns and when the file list
 * is shown or shut; it rescales the fixed heights and, until the user drags a handle, the column
 * widths.
 */
#include "gui/CMainBackPanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "control/CGSensorControl.h"
#include "control/CNQButton.h"
#include "control/CNQCarSignal.h"
#include "control/CNQDigit.h"
#include "control/CPaneLogInfo.h"
#include "control/CPaneLogSearch.h"
#include "control/CWndImgInfoPanel.h"
#include "control/CWndPanePanel.h"
#include "control/CWndPlayTimePanel.h"
#include "control/CWndSearch.h"
#include "control/CWndSeekBar.h"
#include "control/FlowLayout.h"
#include "gui/AppFonts.h"
#include "platform/CpuInfo.h"
#include "platform/Trace.h"

namespace dl {

namespace {

// One button of the strip: name is the skin's name for it, the object-name suffix and the key in
// buttons_; the tooltip is looked up in the "ToolTip" texts under tipKey, with tipText as the
// fallback.
struct StripButton {
    const char* name;
    ButtonGlyph glyph;
    const char* tipKey;
    const char* tipText;
};

// Only the entries named in skin_.buttons are built, in the skin's order; a skin name that matches
// no entry is skipped.
const StripButton kStripButtons[] = {
    {"Play", ButtonGlyph::Play, "Play", "Play"},
    {"Pause", ButtonGlyph::Pause, "Pause", "Pause"},
    {"Stop", ButtonGlyph::Stop, "Stop", "Stop"},
    {"BackPlay", ButtonGlyph::BackPlay, "BackPlay", "Back play"},
    {"PlayFast", ButtonGlyph::PlayFast, "PlayFast", "Fast Play"},
    {"BackFast", ButtonGlyph::BackFast, "BackFast", "Fast back play"},
    {"Next", ButtonGlyph::Next, "Next", "Next frame"},
    {"Previous", ButtonGlyph::Previous, "Previous", "Previous frame"},
    {"VolumeDown", ButtonGlyph::VolumeDown, "VolumeDown", "Volume Down"},
    {"VolumeUp", ButtonGlyph::VolumeUp, "VolumeUp", "Volume Up"},
    {"Mute", ButtonGlyph::Mute, "Mute", "Mute"},
};

// The layout buttons at the right end of the strip.
const StripButton kLayoutButtons[] = {
    {"QuadView", ButtonGlyph::QuadView, "2x2View", "Quad View"},
    {"FrontView", ButtonGlyph::SingleView, "FrontView", "Front View"},
    {"InteriorView", ButtonGlyph::SingleView, "InteriorView", "Interior View"},
    {"RearView", ButtonGlyph::SingleView, "RearView", "Rear View"},
    {"ThumbView", ButtonGlyph::ThumbView, "4x4View", "4x4 View"},
};

// Called once per buildVideoColumn; the resulting level goes straight to the pane panel's
// constructor.
CpuLevel measureCpuLevel() {
    CpuLevel level = cpuLevelFromRates(readCpuClockRatesMhz());
    DL_TRACE("CPU Level : %d MHz, Core:%d, Level:%d", level.averageMhz, level.processors,
             level.level);
    return level;
}

// The panel's height in a window of the skin's size (1280 × 800), and how far lower
// readings may go.
constexpr double kFullPanelHeight = 720.0;
// Floor for the height factor in scaleColumns: a 500-pixel-high panel gives 500 / 720 ≈ 0.69,
// which clamps to 0.75, so a 40-pixel digit becomes 30.
constexpr double kLowestScale = 0.75;

// The shared object name lets the style sheet style every section title alike.
QLabel* sectionTitle(const QString& text, QWidget* parent) {
    auto* title = new QLabel(text, parent);
    title->setObjectName("sectionTitle");
    return title;
}

}  // namespace

CMainBackPanel::CMainBackPanel(AppContext& context, const SkinDescription& skin,
                               const AppFonts& fonts, QWidget* parent)
    : QWidget(parent), context_(context), skin_(skin), fonts_(fonts) {
    // The build calls below fill the members that scaleColumns reads, so scaleColumns can only run
    // once all of them have returned.
    setObjectName("mainBackPanel");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(skin.spacing, skin.spacing, skin.spacing, skin.spacing);
    outer->setSpacing(skin.spacing);
    // The side columns can be dragged narrower, or shut by dragging them to the edge, to
    // give the pictures the room; the file list's menu item opens it again.
    columns_ = new QSplitter(Qt::Horizontal, this);
    columns_->setObjectName("mainColumns");
    columns_->setHandleWidth(skin.spacing);
    // Collapsing is turned off for every child first and then turned back on for the two side
    // columns only, so the video column can never be dragged shut.
    columns_->setChildrenCollapsible(false);
    columns_->addWidget(buildLeftColumn());
    columns_->addWidget(buildVideoColumn());
    columns_->addWidget(buildSideColumn());
    columns_->setCollapsible(0, true);
    columns_->setCollapsible(2, true);
    // Only the video column takes up width gained when the splitter grows.
    columns_->setStretchFactor(0, 0);
    columns_->setStretchFactor(1, 1);
    columns_->setStretchFactor(2, 0);
    // Any drag stops scaleColumns from setting the widths; only showFileList clears this flag
    // again.
    connect(columns_, &QSplitter::splitterMoved, this, [this] { columnsDragged_ = true; });
    outer->addWidget(columns_, 1);
    bottomRow_ = new QWidget(this);
    auto* bottom = new QHBoxLayout(bottomRow_);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(skin.spacing);
    bottom->addWidget(buildGraph(), 1);
    bottom->addWidget(buildLogTabs());
    outer->addWidget(bottomRow_);
    scaleColumns();
}

// Looks the key up in the "GUI" section of the texts, with text as the fallback.
QString CMainBackPanel::gui(const char* key, const char* text) const {
    return QString::fromStdString(context_.texts.text("GUI", key, text));
}

QWidget* CMainBackPanel::buildLeftColumn() {
    leftColumn_ = new QWidget(this);
    leftColumn_->setObjectName("leftPanel");
    leftColumn_->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(leftColumn_);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    fileList_ = new CWndSearch(context_.texts, leftColumn_);
    // When the file list refits its columns, the left column's minimum width and the column sizes
    // are recomputed.
    connect(fileList_, &CWndSearch::columnsFitted, this, &CMainBackPanel::scaleColumns);
    layout->addWidget(fileList_, 3);
    layout->addWidget(sectionTitle(gui("LoadedList", "Loaded"), leftColumn_));
    loadedList_ = new QListWidget(leftColumn_);
    loadedList_->setObjectName("loadedList");
    layout->addWidget(loadedList_, 1);
    return leftColumn_;
}

QWidget* CMainBackPanel::buildVideoColumn() {
    auto* column = new QWidget(this);
    column->setObjectName("videoColumn");
    column->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    panes_ = new CWndPanePanel(context_.texts, measureCpuLevel(), column);
    panes_->setOverlayFonts(fonts_.base, fonts_.normal, fonts_.large);
    panes_->setDebug(context_.debug);
    panes_->setDisplayFormat(&context_.settings.display);
    // The info panel and the log view are created without a parent here and handed to the pane
    // panel through the two setters below.
    imageInfo_ = new CWndImgInfoPanel(context_.texts, context_.settings.display);
    panes_->setInfoWidget(imageInfo_);
    logView_ = new CPaneLogInfo(context_.texts, context_.settings.display);
    panes_->setLogViewWidget(logView_);
    layout->addWidget(panes_, 1);
    seekBar_ = new CWndSeekBar(column);
    layout->addWidget(seekBar_);
    layout->addWidget(buildButtonStrip());
    return column;
}

// Each display that caches the unit or format is told directly. The graph is handed its own
// current style again; that style carries a pointer to the same display settings.
void CMainBackPanel::displayFormatChanged() {
    digit("DigitSpeed")->setUnit(context_.settings.display.speedUnitText());
    logSearch_->setSpeedUnit(context_.settings.display.speedUnit);
    graph_->setGraphStyle(graph_->graphStyle());
    panes_->RepaintAll();
    playTime_->update();
}

// Returns null for any name the strip did not build.
CNQButton* CMainBackPanel::button(const std::string& name) const {
    auto found = buttons_.find(name);
    return found == buttons_.end() ? nullptr : found->second;
}

QWidget* CMainBackPanel::buildButtonStrip() {
    auto* strip = new QWidget(this);
    strip->setObjectName("buttonStrip");
    // The buttons wrap to a second row in a narrow window instead of overlapping.
    auto* row = new FlowLayout(strip, 2);
    // Inserts an empty widget of the button height as a fixed gap; a "|" in the skin's list gives
    // 8 pixels.
    auto gap = [&](int width) {
        auto* space = new QWidget(strip);
        space->setFixedSize(width, skin_.buttonHeight);
        row->addWidget(space);
    };
    // Builds one button, a little narrower than it is high, and registers it by name. If the skin
    // names a button twice, both copies go into the row, but buttons_ keeps only the last.
    auto make = [&](const StripButton& entry) {
        auto tip =
            QString::fromStdString(context_.texts.text("ToolTip", entry.tipKey, entry.tipText));
        auto* button = new CNQButton(entry.glyph, tip, strip);
        button->setAccent(skin_.accent);
        button->setFixedSize(skin_.buttonHeight - 2, skin_.buttonHeight);
        button->setObjectName(QString("button") + entry.name);
        buttons_[entry.name] = button;
        return button;
    };
    for (const auto& name : skin_.buttons) {
        if (name == "|") {
            gap(8);
            continue;
        }
        for (const auto& entry : kStripButtons) {
            if (name == entry.name) row->addWidget(make(entry));
        }
    }
    // The five layout buttons are always added after a 14-pixel gap, whatever the skin lists. The
    // three single views share one glyph, so the digits 1 to 3 tell them apart.
    gap(14);
    const char* letters[] = {"", "1", "2", "3", ""};
    for (int i = 0; i < 5; ++i) {
        CNQButton* button = make(kLayoutButtons[i]);
        button->setText(letters[i]);
        row->addWidget(button);
    }
    return strip;
}

// The map area shows a placeholder label until setMapWidget replaces it.
QWidget* CMainBackPanel::buildSideColumn() {
    sideColumn_ = new QWidget(this);
    sideColumn_->setObjectName("sidePanel");
    sideColumn_->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(sideColumn_);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    mapArea_ = new QWidget(sideColumn_);
    mapArea_->setObjectName("mapArea");
    mapArea_->setAttribute(Qt::WA_StyledBackground);
    auto* mapLayout = new QVBoxLayout(mapArea_);
    mapLayout->setContentsMargins(1, 1, 1, 1);
    auto* placeholder = new QLabel(gui("MAP", "MAP"), mapArea_);
    placeholder->setObjectName("mapPlaceholder");
    placeholder->setAlignment(Qt::AlignCenter);
    placeholder->setStyleSheet("color: #4a5360; font-weight: 700; letter-spacing: 2px;");
    mapLayout->addWidget(placeholder);
    layout->addWidget(mapArea_, 1);
    playTime_ = new CWndPlayTimePanel(sideColumn_);
    playTime_->setFixedHeight(skin_.playTimeHeight);
    playTime_->setDateOrder(context_.settings.dateDesc);
    playTime_->setDisplayFormat(&context_.settings.display);
    layout->addWidget(playTime_);
    layout->addWidget(buildDigits());
    return sideColumn_;
}

// Takes out every item in the map area and deletes its widget, whether that is the placeholder or
// an earlier map, before the new map goes in.
void CMainBackPanel::setMapWidget(QWidget* map) {
    auto* layout = mapArea_->layout();
    while (auto* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    layout->addWidget(map);
}

// Each digit is placed at the skin's cell for its name. skin_.cells.at throws std::out_of_range if
// the skin lacks a cell for any of these names or for "CarSignal".
QWidget* CMainBackPanel::buildDigits() {
    auto* box = new QWidget(sideColumn_);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);
    struct DigitPlan {
        const char* name;
        QString caption;
        QString unit;
    };
    const DigitPlan specs[] = {
        {"DigitDateTime", gui("DateTime", "Date Time"), ""},
        {"DigitSpeed", gui("Speed", "Speed"), context_.settings.display.speedUnitText()},
        {"DigitX", "X", "g"},
        {"DigitY", "Y", "g"},
        {"DigitZ", "Z", "g"},
        {"DigitGps", gui("GPS", "GPS"), ""},
    };
    for (const auto& entry : specs) {
        auto* digit = new CNQDigit(entry.caption, entry.unit, box);
        digit->setObjectName(entry.name);
        digit->setFont(fonts_.normal);
        digit->setFixedHeight(skin_.digitHeight);
        digits_[entry.name] = digit;
        const SkinCell& cell = skin_.cells.at(entry.name);
        grid->addWidget(digit, cell.row, cell.column, 1, cell.columnSpan);
    }
    // The X, Y and Z readings are drawn in red, green and blue.
    digits_["DigitX"]->setValueColour(QColor(255, 90, 90));
    digits_["DigitY"]->setValueColour(QColor(90, 230, 90));
    digits_["DigitZ"]->setValueColour(QColor(110, 150, 255));
    carSignal_ = new CNQCarSignal(context_.texts, box);
    carSignal_->setObjectName("CarSignal");
    carSignal_->setFont(fonts_.base);
    carSignal_->setFixedHeight(skin_.digitHeight);
    const SkinCell& cell = skin_.cells.at("CarSignal");
    grid->addWidget(carSignal_, cell.row, cell.column, 1, cell.columnSpan);
    return box;
}

// The graph's style carries the base font and a pointer to the live display settings, which
// displayFormatChanged relies on.
QWidget* CMainBackPanel::buildGraph() {
    graphBox_ = new QWidget(this);
    graphBox_->setObjectName("bottomPanel");
    graphBox_->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(graphBox_);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(4);
    layout->addWidget(sectionTitle(gui("GSensorGraph", "G-Sensor Graph"), graphBox_));
    graph_ = new CGSensorControl(context_.texts, graphBox_);
    GSensorGraphStyle style;
    style.font = fonts_.base;
    style.format = &context_.settings.display;
    graph_->setGraphStyle(style);
    layout->addWidget(graph_, 1);
    return graphBox_;
}

QWidget* CMainBackPanel::buildLogTabs() {
    logColumn_ = new QWidget(this);
    logColumn_->setObjectName("bottomPanel");
    logColumn_->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(logColumn_);
    layout->setContentsMargins(8, 6, 8, 8);
    logTabs_ = new QTabWidget(logColumn_);
    // This is a second log-info pane, separate from logView_, which the pane panel holds.
    logInfo_ = new CPaneLogInfo(context_.texts, context_.settings.display, logTabs_);
    logSearch_ = new CPaneLogSearch(context_.texts, logTabs_);
    logSearch_->setSpeedUnit(context_.settings.display.speedUnit);
    logTabs_->addTab(logInfo_, gui("LogInfo", "Log Info"));
    logTabs_->addTab(logSearch_, gui("LogSearch", "Log Search"));
    layout->addWidget(logTabs_);
    return logColumn_;
}

// For example, a needed width of 300 with the column's 8-pixel margins on both sides gives 316.
int CMainBackPanel::fileListWidth() const {
    const QMargins margins = leftColumn_->layout()->contentsMargins();
    return fileList_->neededWidth() + margins.left() + margins.right();
}

void CMainBackPanel::scaleColumns() {
    // The skin's sizes are for a 1280-pixel-wide window: wider windows widen the side
    // columns, narrower ones (down to 1024) narrow them so the pictures keep their room.
    // The file list is never narrower than its columns need, nor the bottom row lower than
    // the log search with a few hits needs.
    const double scale = std::max(kNarrowestScale, width() / 1280.0);
    const int sideWidth = int(skin_.sideWidth * scale);
    leftColumn_->setMinimumWidth(fileListWidth());
    // The log column takes the wider of the skin's side and log widths, scaled.
    logColumn_->setFixedWidth(int(std::max(skin_.sideWidth, skin_.logPaneWidth) * scale));
    const QMargins logMargins = logColumn_->layout()->contentsMargins();
    bottomRow_->setFixedHeight(
        std::max(int(skin_.graphHeight * height() / 800.0),
                 logTabs_->minimumSizeHint().height() + logMargins.top() + logMargins.bottom()));
    // In a low window the play time and the readings are lower too, so that the map keeps
    // room for its zoom buttons above its scale.
    const double low = std::clamp(height() / kFullPanelHeight, kLowestScale, 1.0);
    for (auto& [name, digit] : digits_)
        digit->setFixedHeight(int(skin_.digitHeight * low));
    carSignal_->setFixedHeight(int(skin_.digitHeight * low));
    playTime_->setFixedHeight(int(skin_.playTimeHeight * low));
    if (columnsDragged_) return;
    // Until the user drags a column, the columns follow the window's width.
    const int left = std::max(int(skin_.fileListWidth * std::max(1.0, scale)), fileListWidth());
    // The usable width is the panel's width minus the outer margins and two splitter handles. The
    // video column gets what is left, never below 0. For example, at 1600 pixels with 4-pixel
    // spacing and handles, room is 1584; with a 316-pixel file list and a 375-pixel side column,
    // the video column gets 893.
    const int room = width() - 2 * skin_.spacing - 2 * columns_->handleWidth();
    columns_->setSizes(
        {leftColumn_->isVisible() ? left : 0, std::max(0, room - left - sideWidth), sideWidth});
}

// Clearing the drag flag hands the widths back to scaleColumns, so the columns return to their
// window-based sizes.
void CMainBackPanel::showFileList(bool shown) {
    leftColumn_->setVisible(shown);
    columnsDragged_ = false;
    scaleColumns();
}

// A column that is visible but dragged shut to 0 counts as not shown.
bool CMainBackPanel::fileListShown() const {
    return leftColumn_->isVisible() && columns_->sizes().value(0) > 0;
}

void CMainBackPanel::resizeEvent(QResizeEvent*) {
    scaleColumns();
}

}  // namespace dl

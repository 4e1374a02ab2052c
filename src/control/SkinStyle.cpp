/*
 * Builds the application's look from a SkinDescription. applySkin sets three layers in turn: a
 * proxy over the Fusion style that draws check box and radio indicators in the skin's colours, a
 * palette for widgets that paint from palette roles, and a style sheet whose %NAME% placeholders
 * are filled from the skin's colours. The proxy holds its own copy of the skin, so a later change
 * to the caller's description reaches it only when applySkin runs again.
 */
#include "control/SkinStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace dl {

namespace {

// Fusion draws a check box's frame and a radio button's ring a shade darker than the
// window, which vanishes on the dark panels: this style draws the box of check boxes and
// list rows in the skin's colours, a light frame when clear and an accent-filled box with a
// white tick when ticked, and radio buttons to match.
class SkinProxyStyle : public QProxyStyle {
  public:
    SkinProxyStyle(const SkinDescription& skin)
        : QProxyStyle(QStyleFactory::create("Fusion")), skin_(skin) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        // Radio indicators go to drawRadio, check box indicators and the check boxes of list and
        // tree rows are drawn below, and every other element falls through to the Fusion style
        // created in the constructor.
        if (element == PE_IndicatorRadioButton) {
            drawRadio(option, painter);
            return;
        }
        if (element != PE_IndicatorCheckBox && element != PE_IndicatorItemViewItemCheck) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const bool ticked = option->state & State_On;
        const bool enabled = option->state & State_Enabled;
        // The box is inset 1.5 px on each side so the 1.5 px outline stays inside the option's
        // rect. A 16 px rect gives a 13 px box.
        const QRectF box = QRectF(option->rect).adjusted(1.5, 1.5, -1.5, -1.5);
        // Saving and restoring the painter keeps the pen, brush and antialiasing set here out of
        // whatever the caller paints next.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(outlinePen(option));
        // A ticked box is filled with the accent, its value divided by 1.1 when enabled and halved
        // when disabled. A clear box takes the list background.
        painter->setBrush(ticked ? skin_.accent.darker(enabled ? 110 : 200) : skin_.listBase);
        painter->drawRoundedRect(box, 3, 3);
        // A partly checked box (State_NoChange) gets a white dash across the middle instead of the
        // tick, set in a quarter of the width from each side.
        if (ticked || (option->state & State_NoChange)) {
            QPainterPath tick;
            const qreal w = box.width(), h = box.height();
            if (ticked) {
                // The tick's three points are fractions of the box, so it scales with the box. In
                // a 13 px box they sit near (2.9, 6.8), (5.5, 9.4) and (10.1, 3.9) from its top
                // left corner.
                tick.moveTo(box.left() + w * 0.22, box.top() + h * 0.52);
                tick.lineTo(box.left() + w * 0.42, box.top() + h * 0.72);
                tick.lineTo(box.left() + w * 0.78, box.top() + h * 0.30);
            } else {
                tick.moveTo(box.left() + w * 0.25, box.center().y());
                tick.lineTo(box.right() - w * 0.25, box.center().y());
            }
            painter->setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(tick);
        }
        painter->restore();
    }

  private:
    // The outline of a box or ring: accent when on, light when off, dim when disabled.
    QPen outlinePen(const QStyleOption* option) const {
        const bool on = option->state & State_On;
        const bool enabled = option->state & State_Enabled;
        return QPen(enabled ? (on ? skin_.accent : skin_.mutedText) : skin_.border, 1.5);
    }

    // A radio button's ring in the same colours: light when clear, an accent dot when chosen.
    void drawRadio(const QStyleOption* option, QPainter* painter) const {
        const bool chosen = option->state & State_On;
        const bool enabled = option->state & State_Enabled;
        const QRectF ring = QRectF(option->rect).adjusted(1.5, 1.5, -1.5, -1.5);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(outlinePen(option));
        painter->setBrush(skin_.listBase);
        painter->drawEllipse(ring);
        if (chosen) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(enabled ? skin_.accent : skin_.border);
            // The dot is inset 27% of the ring's width on each side, which leaves 46% of it. A 13
            // px ring gets a dot about 6 px across.
            const qreal inset = ring.width() * 0.27;
            painter->drawEllipse(ring.adjusted(inset, inset, -inset, -inset));
        }
        painter->restore();
    }

    SkinDescription skin_;
};

}  // namespace

QPalette skinPalette(const SkinDescription& skin) {
    QPalette palette;
    palette.setColor(QPalette::Window, skin.background);
    palette.setColor(QPalette::WindowText, skin.text);
    palette.setColor(QPalette::Base, skin.listBase);
    palette.setColor(QPalette::AlternateBase, skin.panel);
    palette.setColor(QPalette::Text, skin.text);
    palette.setColor(QPalette::Button, skin.panel);
    palette.setColor(QPalette::ButtonText, skin.text);
    // Selection uses the accent darkened to two thirds of its value, with white text over it.
    palette.setColor(QPalette::Highlight, skin.accent.darker(150));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, skin.panel);
    palette.setColor(QPalette::ToolTipText, skin.text);
    palette.setColor(QPalette::PlaceholderText, skin.mutedText);
    // setColor without a group sets every colour group. The disabled colours therefore come last,
    // so that they override only the disabled group and are not overwritten.
    palette.setColor(QPalette::Disabled, QPalette::Text, skin.mutedText);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, skin.mutedText);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, skin.mutedText);
    return palette;
}

QString skinStyleSheet(const SkinDescription& skin) {
    // Rules keyed on an object name, such as #sidePanel or QToolBar#mainToolBar, apply only to
    // widgets given that name. The fixed hex colours stay the same whatever the skin.
    QString sheet = R"(
QMainWindow, QDialog { background: %BG%; }
QMenuBar { background: %PANEL%; color: %TEXT%; border-bottom: 1px solid %BORDER%; }
QMenuBar::item { padding: 4px 10px; background: transparent; }
QMenuBar::item:selected { background: %BORDER%; border-radius: 4px; }
QMenu { background: %PANEL%; color: %TEXT%; border: 1px solid %BORDER%; padding: 4px; }
QMenu::item { padding: 5px 26px 5px 22px; border-radius: 4px; }
QMenu::item:selected { background: %ACCENTDARK%; }
QMenu::item:disabled { color: %MUTED%; }
QMenu::separator { height: 1px; background: %BORDER%; margin: 4px 8px; }
QToolBar#mainToolBar { background: %PANEL%; border: none; border-bottom: 1px solid %BORDER%;
    spacing: 4px; padding: 2px 6px; }
QToolBar#mainToolBar QToolButton { color: %TEXT%; background: transparent;
    border: 1px solid transparent; border-radius: 4px; padding: 3px 8px; }
QToolBar#mainToolBar QToolButton:hover { border-color: %ACCENT%; background: #323942; }
QToolBar#mainToolBar QToolButton:pressed { background: %ACCENTDARK%; }
#searchNote { color: %MUTED%; padding: 2px; }
QToolTip { background: %PANEL%; color: %TEXT%; border: 1px solid %BORDER%; padding: 3px; }
#sidePanel, #leftPanel, #bottomPanel, #videoColumn { background: %PANEL%; border-radius: 8px; }
#panePanel { background: #0b0d10; }
#imgInfoPanel { background: #0b0d10; }
#sectionTitle { color: %MUTED%; font-weight: 600; padding: 0 2px; }
QTreeWidget, QListWidget { background: %BASE%; color: %TEXT%; border: 1px solid %BORDER%;
    border-radius: 6px; alternate-background-color: %PANEL%; outline: 0; }
QTreeWidget::item, QListWidget::item { padding: 2px 0; }
QTreeWidget::item:selected, QListWidget::item:selected { background: %ACCENTDARK%; color: white; }
QHeaderView::section { background: %PANEL%; color: %MUTED%; border: none;
    border-bottom: 1px solid %BORDER%; border-right: 1px solid %BORDER%; padding: 3px 6px; }
QPushButton { background: #2a3038; color: %TEXT%; border: 1px solid #3a424c; border-radius: 5px;
    padding: 5px 10px; }
QPushButton:hover { border-color: %ACCENT%; background: #323942; }
QPushButton:pressed { background: %ACCENTDARK%; }
QPushButton:disabled { color: %MUTED%; background: #22262c; }
QPushButton#loadButton { background: %ACCENTDARK%; border-color: %ACCENT%; font-weight: 600; }
QPushButton#fileListTab { background: transparent; border: none; border-bottom: 2px solid %BORDER%;
    border-radius: 0; padding: 6px 4px; color: %MUTED%; }
QPushButton#fileListTab:checked { color: %TEXT%; border-bottom: 2px solid %ACCENT%; }
QPushButton#fileListTab:hover { color: %TEXT%; }
QTabWidget::pane { border: 1px solid %BORDER%; border-radius: 6px; top: -1px; background: %BASE%; }
QTabBar::tab { background: transparent; color: %MUTED%; padding: 5px 14px;
    border-bottom: 2px solid transparent; }
QTabBar::tab:selected { color: %TEXT%; border-bottom: 2px solid %ACCENT%; }
QToolButton#graphZoom { background: #2a3038; color: %TEXT%; border: 1px solid #3a424c;
    border-radius: 4px; font-weight: 700; }
QToolButton#graphZoom:hover { border-color: %ACCENT%; }
QLineEdit, QComboBox { background: %BASE%; color: %TEXT%; border: 1px solid %BORDER%;
    border-radius: 4px; padding: 2px 4px; }
QCheckBox { color: %TEXT%; spacing: 6px; }
QLabel { color: %TEXT%; }
QProgressBar { background: %BASE%; border: 1px solid %BORDER%; border-radius: 4px;
    color: %TEXT%; text-align: center; }
QProgressBar::chunk { background: %ACCENT%; border-radius: 3px; }
#progressWindow { background: %BASE%; border: 1px solid %BORDER%; border-radius: 6px; }
#mapArea { background: #0b0d10; border: 1px solid %BORDER%; border-radius: 6px; color: %MUTED%; }
QSplitter::handle { background: %BG%; }
QStatusBar { background: %PANEL%; color: %MUTED%; }
QScrollBar:vertical { background: %BASE%; width: 10px; margin: 0; }
QScrollBar::handle:vertical { background: #3a424c; border-radius: 4px; min-height: 24px; }
QScrollBar:horizontal { background: %BASE%; height: 10px; margin: 0; }
QScrollBar::handle:horizontal { background: #3a424c; border-radius: 4px; min-width: 24px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
)";
    // Each replace changes every occurrence of its placeholder. QColor::name gives #rrggbb, so any
    // alpha in a skin colour is dropped.
    sheet.replace("%BG%", skin.background.name());
    sheet.replace("%PANEL%", skin.panel.name());
    sheet.replace("%TEXT%", skin.text.name());
    sheet.replace("%MUTED%", skin.mutedText.name());
    // The accent's value is divided by 1.9, which makes it darker than the palette's highlight
    // (1.5). It is used for selected and pressed backgrounds; e.g. the default accent's value of
    // 255 becomes 134.
    sheet.replace("%ACCENTDARK%", skin.accent.darker(190).name());
    sheet.replace("%ACCENT%", skin.accent.name());
    sheet.replace("%BORDER%", skin.border.name());
    sheet.replace("%BASE%", skin.listBase.name());
    return sheet;
}

void applySkin(const SkinDescription& skin) {
    // QApplication takes ownership of the new style.
    qApp->setStyle(new SkinProxyStyle(skin));
    qApp->setPalette(skinPalette(skin));
    qApp->setStyleSheet(skinStyleSheet(skin));
}

}  // namespace dl

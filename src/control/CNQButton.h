#pragma once
// A skinned push button of the main panel: a rounded face with a vector glyph, drawn with
// QPainter (no bitmaps), in the skin's colours.

#include <QAbstractButton>
#include <QColor>

namespace dl {

enum class ButtonGlyph {
    Play,
    Pause,
    Stop,
    BackPlay,
    PlayFast,
    BackFast,
    Next,
    Previous,
    VolumeDown,
    VolumeUp,
    Mute,
    Open,
    QuadView,    // the 2 x 2 layout
    ThumbView,   // the 4 x 4 thumbnail grid
    SingleView,  // one channel enlarged; the button's text names it
    Text,        // the button's text instead of a glyph
};

class CNQButton : public QAbstractButton {
    Q_OBJECT
  public:
    CNQButton(ButtonGlyph glyph, const QString& toolTip, QWidget* parent = nullptr);

    ButtonGlyph glyph() const { return glyph_; }
    void setAccent(const QColor& accent) { accent_ = accent; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void drawGlyph(QPainter& painter, const QRectF& box) const;

    ButtonGlyph glyph_;
    QColor accent_{0x3a, 0xa0, 0xff};
    bool hovered_ = false;
};

}  // namespace dl

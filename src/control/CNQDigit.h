#pragma once
// A digit display of the main panel: a small caption over a value in large digits.

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QWidget>

namespace dl {

class CNQDigit : public QWidget {
    Q_OBJECT
  public:
    CNQDigit(const QString& caption, const QString& unit, QWidget* parent = nullptr);

    void setValue(const QString& value);
    QString value() const { return value_; }
    void setValueColour(const QColor& colour);
    void setUnit(const QString& unit);
    QString unit() const { return unit_; }
    QSize sizeHint() const override { return {96, 46}; }
    QSize minimumSizeHint() const override { return {60, 40}; }
    // Where the value is drawn, right-aligned, and in which font: the font shrinks (to a
    // floor) when the display is too narrow for the value.
    QRectF valueBox() const;
    QFont valueFont() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    static constexpr int kMinValuePx = 9;

    QString caption_;
    QString unit_;
    QString value_;
    QColor valueColour_{0xe6, 0xe9, 0xee};
};

// The no-value mark of the acceleration displays (a log position has no per-frame values).
inline constexpr float kNoAccelerationValue = 10000.0f;
// "%.2f" of an acceleration value, or dashes for the no-value mark.
QString accelerationText(float value);

}  // namespace dl

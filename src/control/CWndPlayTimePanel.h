#pragma once
// The play-time panel: the play clock's date in green, the time in large yellow digits and
// the milliseconds, with the date order of the viewer settings.

#include <QWidget>
#include <functional>
#include <string>

#include "app/DisplayFormat.h"
#include "platform/SystemTime.h"

namespace dl {

// "%s %.2d.%.2d.%d " (day name first: day.month.year) when dayNameFirst, else
// "%d.%.2d.%.2d (%s)" (year.month.day, day name last).
std::string playDateText(const SYSTEMTIME& time, const std::string& dayName, bool dayNameFirst);
std::string playClockText(const SYSTEMTIME& time);   // "%.2d:%.2d:%.2d"
std::string playMillisText(const SYSTEMTIME& time);  // ".%.3d"

class CWndPlayTimePanel : public QWidget {
    Q_OBJECT
  public:
    explicit CWndPlayTimePanel(QWidget* parent = nullptr);

    void setPlayTime(const SYSTEMTIME& time);
    const SYSTEMTIME& playTime() const { return time_; }
    // DateDesc of the viewer settings: non-zero puts the day name first.
    void setDateOrder(int dateDesc);
    // The viewer settings' clock and date order (they outlive the panel); a locale date
    // order replaces the DateDesc one.
    void setDisplayFormat(const DisplayFormat* format) { format_ = format; }
    // The clock as painted: the hours, minutes and seconds, then the milliseconds (with AM or
    // PM on a 12-hour clock).
    QString clockText() const;
    QString millisText() const;
    void setDayNameSource(std::function<std::string(int)> source) { dayName_ = std::move(source); }
    QString dateText() const;
    QSize sizeHint() const override { return {260, 74}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    SYSTEMTIME time_;
    int dateDesc_ = 0;
    const DisplayFormat* format_ = nullptr;
    std::function<std::string(int)> dayName_;
};

}  // namespace dl

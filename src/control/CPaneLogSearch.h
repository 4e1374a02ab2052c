#pragma once
// The log search pane: the speed and acceleration criteria, the Search button and the
// result list. Selecting a result reports its log file and record.

#include <QWidget>
#include <functional>

#include "app/DisplayFormat.h"
#include "app/LanguageTable.h"
#include "playback/LogSearch.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QTreeWidget;

namespace dl {

class CPaneLogSearch : public QWidget {
    Q_OBJECT
  public:
    CPaneLogSearch(const LanguageTable& texts, QWidget* parent = nullptr);

    // Where the records of the loaded logs come from (one vector per log file).
    void setRecordSource(std::function<std::vector<std::vector<LogSearchRecord>>()> source) {
        records_ = std::move(source);
    }
    // The unit the speed threshold is typed in; a threshold shown is carried over to it.
    void setSpeedUnit(SpeedUnit unit);
    // Reads the criteria from the controls (the speed as km/h); nullopt when a threshold is
    // not a number.
    std::optional<LogSearchCriteria> criteria() const;
    void RunSearch();
    void clearResults();
    const std::vector<LogSearchHit>& hits() const { return hits_; }
    QTreeWidget* resultList() const { return results_; }
    // What the pane says under an empty result list (hidden when there are hits).
    QLabel* note() const { return note_; }

    QCheckBox* speedBox() const { return useSpeed_; }
    QCheckBox* axisBox(int axis) const { return axisBoxes_[axis]; }
    QLineEdit* speedEdit() const { return speed_; }
    QLabel* speedUnitLabel() const { return speedUnitLabel_; }
    QLineEdit* axisEdit(int axis) const { return axisEdits_[axis]; }

  signals:
    void recordSelected(int fileIndex, int recordIndex);
    // A threshold could not be read (the message key and default).
    void invalidInput();

  private:
    void buildCriteria();
    void showHits();

    const LanguageTable& texts_;
    std::function<std::vector<std::vector<LogSearchRecord>>()> records_;
    std::vector<LogSearchHit> hits_;
    QCheckBox* useSpeed_;
    QLineEdit* speed_;
    QLabel* speedUnitLabel_;
    SpeedUnit speedUnit_ = SpeedUnit::Kmh;
    QCheckBox* axisBoxes_[3];
    QLineEdit* axisEdits_[3];
    QTreeWidget* results_;
    QLabel* note_;
};

}  // namespace dl

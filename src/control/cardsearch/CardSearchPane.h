#pragma once
// The "Search card" pane: the criteria of the card-wide search (horizontal acceleration
// over a threshold, speed over a limit, car signals switched on, GPS lost), Search and
// Cancel, the progress of reading the card, and the hits. Double-clicking a hit (or Enter
// on it) reports it; "Save CSV..." asks for the hits to be saved.

#include <QWidget>
#include <array>
#include <vector>

#include "app/DisplayFormat.h"
#include "app/LanguageTable.h"
#include "cardsearch/CardSearch.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace dl {

class CardSearchPane : public QWidget {
    Q_OBJECT
  public:
    CardSearchPane(const LanguageTable& texts, QWidget* parent = nullptr);

    // The unit speeds are typed and listed in; the threshold shown is carried over to it.
    void setSpeedUnit(SpeedUnit unit);
    // The criteria of the controls, the speed as km/h.
    CardSearchCriteria criteria() const;
    void showHits(const std::vector<CardHit>& hits);
    void clearHits();
    // While the card is read: the progress shows, Search waits, Cancel is offered.
    void setReading(bool reading);
    void setProgressRange(int low, int high);
    void setProgress(int position);
    void setStatus(const QString& text);

    // The texts a hit is listed with.
    QString kindText(HitKind kind) const;
    QString valueText(const CardHit& hit) const;
    QString entryText(const CardHit& hit) const;
    // "latitude, longitude" in decimal degrees with a decimal point; "-" without a fix.
    static QString placeText(const CardHit& hit);

    QCheckBox* accelBox() const { return accelBox_; }
    QDoubleSpinBox* accelSpin() const { return accelSpin_; }
    QCheckBox* speedBox() const { return speedBox_; }
    QSpinBox* speedSpin() const { return speedSpin_; }
    QCheckBox* signalBox(HitKind kind) const;
    QCheckBox* gpsLostBox() const { return gpsLostBox_; }
    QPushButton* searchButton() const { return search_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* saveButton() const { return save_; }
    QTreeWidget* resultList() const { return results_; }
    QLabel* statusLabel() const { return status_; }

  signals:
    void searchRequested();
    void cancelRequested();
    void saveRequested();
    void hitActivated(int index);

  private:
    QWidget* buildCriteria();
    QWidget* buildButtons();
    QString text(const char* key, const char* fallback) const;

    const LanguageTable& texts_;
    QCheckBox* accelBox_;
    QDoubleSpinBox* accelSpin_;
    QCheckBox* speedBox_;
    QSpinBox* speedSpin_;
    SpeedUnit speedUnit_ = SpeedUnit::Kmh;
    std::array<QCheckBox*, kCarSignalCount> signalBoxes_{};
    QCheckBox* gpsLostBox_;
    QPushButton* search_;
    QPushButton* cancel_;
    QPushButton* save_;
    QProgressBar* progress_;
    QLabel* status_;
    QTreeWidget* results_;
};

}  // namespace dl

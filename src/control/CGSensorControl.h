#pragma once
// The G-sensor graph window: the graph with its zoom buttons and its go-to-first button. A
// click on the plot selects the sample at that time (exact for drives, by second for logs)
// and reports it.

#include <QImage>
#include <QWidget>

#include "app/LanguageTable.h"
#include "drawing/CGSensorGraph.h"

class QToolButton;

namespace dl {

class CGSensorControl : public QWidget {
    Q_OBJECT
  public:
    CGSensorControl(const LanguageTable& texts, QWidget* parent = nullptr);

    const GSensorData& data() const { return data_; }
    void fill(std::vector<GSample> samples, GSensorSource source, int keyChannel = 0);
    void clear();
    void SetCursorTime(int64_t timeMs);
    void ZoomIn();
    void ZoomOut();
    void setZoomLevel(int level);
    // Moves the position to the first sample (its button).
    void GotoFirst();
    void setGraphStyle(const GSensorGraphStyle& style);
    const GSensorGraphStyle& graphStyle() const { return style_; }
    // The area the graph is drawn in (widget coordinates).
    QRect graphRect() const;

  signals:
    // A click chose another sample than the one under the cursor.
    void sampleSelected(int index);
    void zoomChanged(int level);
    // The position is to move to the first sample.
    void firstSampleRequested();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void invalidateBase();
    void placeButtons();

    const LanguageTable& texts_;
    GSensorData data_;
    GSensorGraphStyle style_;
    QImage base_;  // everything but the cursor, redrawn only when the data or size change
    QToolButton* zoomIn_;
    QToolButton* zoomOut_;
    QToolButton* first_;
};

}  // namespace dl

#pragma once
// The log information pane: the data of the current position as labelled rows.

#include <QWidget>

#include "playback/LogInfoText.h"

namespace dl {

class CPaneLogInfo : public QWidget {
    Q_OBJECT
  public:
    // format: the viewer settings' display choices, read at each update.
    CPaneLogInfo(const LanguageTable& texts, const DisplayFormat& format,
                 QWidget* parent = nullptr);

    void ShowPosition(const PositionInfo& position);
    const std::vector<InfoRow>& rows() const { return rows_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const LanguageTable& texts_;
    const DisplayFormat& format_;
    std::vector<InfoRow> rows_;
};

}  // namespace dl

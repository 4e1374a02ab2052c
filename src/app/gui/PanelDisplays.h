#pragma once
// The main panel as the playback engine sees it: the video panes take decoded frames, and
// the digits, car signals, play-time panel, graph cursor, image information and log
// information pane follow the displayed position.

#include <QImage>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "control/PaneOverlay.h"

#include "platform/SystemTime.h"
#include "playback/PlaybackLinks.h"

namespace dl {

class CMainBackPanel;
class CDriveRecInfo;
class LanguageTable;

// The frame data a pane keeps beside its picture; frame numbers come from the drive.
PaneFrameData paneFrameDataOf(const FRAMEINFOVIDEO& frame, int driveIndex, CDriveRecInfo* drive,
                              int channel);

class PanelFrameSink : public FrameSink, public ThumbnailSink {
  public:
    PanelFrameSink(CMainBackPanel& panel, std::function<CDriveRecInfo*()> currentDrive)
        : panel_(panel), currentDrive_(std::move(currentDrive)) {}
    void showFrame(const PaneFrame& frame) override;
    void showBlank(int channel) override;
    void repaintAll() override;
    void showThumbnail(int pane, const PaneFrame& frame) override;
    void blankThumbnail(int pane) override;
    void shiftThumbnails(int direction) override;
    // Puts the last frame of each channel back into its pane (leaving the thumbnail grid).
    void restoreChannels();

  private:
    struct Shown {
        QImage picture;
        PaneFrameData data;
    };
    void show(int channel, const PaneFrameData& data, const QImage& picture);
    // The picture and data of a frame for a pane (a copy: the frame's picture is
    // valid only during the call); a null picture when there is none.
    std::pair<PaneFrameData, QImage> paneContent(const PaneFrame& frame) const;

    CMainBackPanel& panel_;
    std::function<CDriveRecInfo*()> currentDrive_;
    std::array<Shown, 3> shown_;
};

class PanelPositionListener : public PositionListener {
  public:
    PanelPositionListener(CMainBackPanel& panel, const LanguageTable& texts)
        : panel_(panel), texts_(texts) {}
    void positionChanged(const FRAMEINFOVIDEO& data, double accelX, double accelY,
                         double accelZ) override;
    void graphCursorMoved(int64_t timeMs) override;
    void mapFollow() override {
        if (onMapFollow) onMapFollow();
    }
    void playStopped() override {
        if (onMapFollow) onMapFollow();
    }
    void keyChannelFileChanged(int channel) override {
        if (onKeyFileChanged) onKeyFileChanged(channel);
    }

    // What a log record adds to the information pane (none for frames).
    struct LogExtras {
        SYSTEMTIME gpsTime;
        float headingDeg = 0;
    };
    std::optional<LogExtras> logExtras;
    std::function<void()> onMapFollow;
    std::function<void(int)> onKeyFileChanged;
    std::string entryName;

  private:
    CMainBackPanel& panel_;
    const LanguageTable& texts_;
};

}  // namespace dl

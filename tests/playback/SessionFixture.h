#pragma once
// A viewer session over a sample card whose pictures carry a readable stamp and whose sound
// carries a time code, played on a virtual clock with a sound output that plays on it:
// what the panes show and what the sink is handed can be read back as a user would see and
// hear it.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "SessionCard.h"
#include "catalogue/CardCatalogue.h"
#include "catalogue/CardFixture.h"
#include "playback/ClockedAudioSink.h"
#include "playback/ViewerSession.h"
#include "samplecard/PictureStamp.h"

namespace dl::test {

// What one pane shows: its picture's stamp, the frame data it was handed, a digest of its
// pixels.
struct ShownPane {
    bool picture = false;
    std::optional<samplecard::PictureStamp> stamp;
    PaneFrame frame;  // without its picture
    uint64_t digest = 0;
};

class RecordingPanes : public FrameSink {
  public:
    void showFrame(const PaneFrame& frame) override;
    void showBlank(int channel) override;
    std::array<ShownPane, 3> panes;
};

class RecordingPositions : public PositionListener {
  public:
    void positionChanged(const FRAMEINFOVIDEO& data, double, double, double) override {
        positions.push_back(data);
    }
    void positionDetails(const PositionDetails& details) override { this->details = details; }
    std::vector<FRAMEINFOVIDEO> positions;
    PositionDetails details;
};

class RecordingView : public SessionView {
  public:
    void playTimeMoved(int64_t timeMs) override { playTimeMs = timeMs; }
    void loadedEntriesChanged(const std::vector<std::string>& lines) override { entries = lines; }
    void playButtonsEnabled(bool enabled) override { movingButtons = enabled; }
    int64_t playTimeMs = 0;
    std::vector<std::string> entries;
    bool movingButtons = true;
};

// The session over a copy of the session card (written once per test binary).
class SessionFixture {
  public:
    static constexpr int64_t kTickMs = 25;

    SessionFixture();
    // The session over a card of the test's own.
    explicit SessionFixture(std::string root);
    ~SessionFixture();

    // Loads rows of a list; the flow's result.
    LoadResult load(CatalogueList list, const std::vector<int>& rows);
    // One tick of the clock as the window's timer runs it, then the sound plays on and the
    // decoded pictures reach the panes.
    void tick();
    void settle() { session.settlePictures(); }
    CDriveRecInfo& drive() { return *session.drives().currentDrive(); }
    // The sink the session plays the drive's sound through, and the memo player's.
    ClockedAudioSink& driveSound() { return *sinks_.front(); }
    ClockedAudioSink* memoSound() { return sinks_.size() > 1 ? sinks_.back() : nullptr; }
    const std::string& root() const { return root_; }

    AppContext app;
    ScriptedPrompts prompts{app.texts};
    VirtualTimeSource time;
    RecordingPanes panes;
    RecordingPositions positions;
    RecordingView view;

  private:
    std::vector<ClockedAudioSink*> sinks_;  // owned by the session's players
    std::string root_;
    RecordingUi catalogueUi_;
    FixedDevices devices_{false};

  public:
    CardCatalogue catalogue{app.texts, catalogueUi_, prompts, devices_, app.loadedKind};
    ViewerSession session;
};

}  // namespace dl::test

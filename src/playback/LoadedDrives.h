#pragma once
// The loaded drives with the index of the current one, as the play clock sees the
// catalogue. The GUI's catalogue may use it as its drive store; the CLI and tests use it
// directly.

#include <memory>
#include <vector>

#include "playback/CDriveRecInfo.h"
#include "playback/PlayClockParts.h"

namespace dl {

class LoadedDrives : public PlayCatalogue {
  public:
    std::vector<std::unique_ptr<CDriveRecInfo>>& drives() { return drives_; }
    // Creates count empty drives in place of what was loaded.
    void recreate(int count);
    void destroyAll();

    // Links every drive to the clock, panes and decoders; call after loading.
    void attachAll(DriveClock* clock, FrameSink* panes, FrameDecoders* decoders,
                   std::function<void(int)> keyFileChanged = {});
    // Makes a drive current (-1: none) and puts it on its beginning.
    void SetCurDriveInfo(int index);
    void setLoadedKind(int kind) { loadedKind_ = kind; }

    // PlayCatalogue
    CDriveRecInfo* currentDrive() override { return drive(current_); }
    int currentDriveIndex() const override { return current_; }
    CDriveRecInfo* drive(int index) override;
    void selectDrive(int index) override { SetCurDriveInfo(index); }
    int loadedKind() const override { return loadedKind_; }

  private:
    std::vector<std::unique_ptr<CDriveRecInfo>> drives_;
    int current_ = -1;
    int loadedKind_ = 0;
};

}  // namespace dl

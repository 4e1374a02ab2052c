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
    int driveCount() const { return int(drives_.size()); }
    // The catalogue's read buffers, shared by the drives created from now on (they must
    // outlive them); none: each drive keeps its own.
    void setReadBuffers(ChannelReadBuffers* buffers) { buffers_ = buffers; }
    // Creates count empty drives in place of what was loaded.
    void recreate(int count);
    void destroyAll();

    // The clock and the frame presenter every drive works with once it is current; kept
    // for the drives loaded later. keyFileChanged: the key channel of a normal drive moved
    // to another file (the graph is refilled).
    void setLinks(DriveClock* clock, FramePresenter* presenter,
                  std::function<void(int)> keyFileChanged = {});
    // setLinks and links the drives loaded already.
    void attachAll(DriveClock* clock, FramePresenter* presenter,
                   std::function<void(int)> keyFileChanged = {});
    // Makes a drive current (-1: none) and puts it on its beginning.
    void SetCurDriveInfo(int index);
    void setLoadedKind(LoadedKind kind) { loadedKind_ = kind; }

    // PlayCatalogue
    CDriveRecInfo* currentDrive() override { return drive(current_); }
    const CDriveRecInfo* currentDrive() const {
        return const_cast<LoadedDrives*>(this)->drive(current_);
    }
    int currentDriveIndex() const override { return current_; }
    CDriveRecInfo* drive(int index) override;
    void selectDrive(int index) override { SetCurDriveInfo(index); }
    LoadedKind loadedKind() const override { return loadedKind_; }

  private:
    void attach(int index);

    std::vector<std::unique_ptr<CDriveRecInfo>> drives_;
    ChannelReadBuffers* buffers_ = nullptr;
    DriveClock* clock_ = nullptr;
    FramePresenter* presenter_ = nullptr;
    std::function<void(int)> keyFileChanged_;
    int current_ = -1;
    LoadedKind loadedKind_ = LoadedKind::None;
};

}  // namespace dl

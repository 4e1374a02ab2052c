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

    // The clock, panes and decoders every drive works with once it is current; kept for
    // the drives loaded later. keyFileChanged: the key channel of a normal drive moved to
    // another file (the main window refills the G-sensor graph).
    void setLinks(DriveClock* clock, FrameSink* panes, FrameDecoders* decoders,
                  std::function<void(int)> keyFileChanged = {});
    // setLinks and links the drives loaded already.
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
    void attach(int index);

    std::vector<std::unique_ptr<CDriveRecInfo>> drives_;
    ChannelReadBuffers* buffers_ = nullptr;
    DriveClock* clock_ = nullptr;
    FrameSink* panes_ = nullptr;
    FrameDecoders* decoders_ = nullptr;
    std::function<void(int)> keyFileChanged_;
    int current_ = -1;
    int loadedKind_ = 0;
};

}  // namespace dl

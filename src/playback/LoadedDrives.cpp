#include "playback/LoadedDrives.h"

namespace dl {

void LoadedDrives::recreate(int count) {
    destroyAll();
    for (int i = 0; i < count; ++i)
        drives_.push_back(std::make_unique<CDriveRecInfo>());
}

void LoadedDrives::destroyAll() {
    drives_.clear();
    current_ = -1;
}

void LoadedDrives::attachAll(DriveClock* clock, FrameSink* panes, FrameDecoders* decoders,
                             std::function<void(int)> keyFileChanged) {
    for (size_t i = 0; i < drives_.size(); ++i)
        drives_[i]->attach({clock, panes, decoders, int(i), loadedKind_ == 1, keyFileChanged});
}

CDriveRecInfo* LoadedDrives::drive(int index) {
    return index >= 0 && index < int(drives_.size()) ? drives_[size_t(index)].get() : nullptr;
}

void LoadedDrives::SetCurDriveInfo(int index) {
    if (CDriveRecInfo* old = drive(current_))
        for (int c = 0; c < CDriveRecInfo::kChannels; ++c)
            old->channel(c).closeFile();
    current_ = drive(index) ? index : -1;
    if (CDriveRecInfo* now = drive(current_)) now->gotoMillis(now->beginMs());
}

}  // namespace dl

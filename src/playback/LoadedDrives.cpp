/*
 * Keeps the loaded drives and which one is current. recreate and destroyAll reset the current
 * index to -1, so no stale index survives a reload. setLinks stores the clock, presenter and
 * key-file callback so that attach can hand them to drives created later. Each attach reads the
 * event flag from loadedKind_ at that moment, so setLoadedKind has to come before attachAll or
 * SetCurDriveInfo. SetCurDriveInfo first closes every channel file of the old current drive, then
 * attaches the new one and seeks it to its beginMs.
 */
#include "playback/LoadedDrives.h"

namespace dl {

void LoadedDrives::recreate(int count) {
    destroyAll();
    for (int i = 0; i < count; ++i)
        drives_.push_back(std::make_unique<CDriveRecInfo>(buffers_));
}

void LoadedDrives::destroyAll() {
    drives_.clear();
    current_ = -1;
}

void LoadedDrives::setLinks(DriveClock* clock, FramePresenter* presenter,
                            std::function<void(int)> keyFileChanged) {
    clock_ = clock;
    presenter_ = presenter;
    keyFileChanged_ = std::move(keyFileChanged);
}

void LoadedDrives::attachAll(DriveClock* clock, FramePresenter* presenter,
                             std::function<void(int)> keyFileChanged) {
    setLinks(clock, presenter, std::move(keyFileChanged));
    for (int i = 0; i < driveCount(); ++i)
        attach(i);
}

void LoadedDrives::attach(int index) {
    drives_[size_t(index)]->attach(
        {clock_, presenter_, index, loadedKind_ == LoadedKind::Event, keyFileChanged_});
}

CDriveRecInfo* LoadedDrives::drive(int index) {
    // Any index outside 0..size-1, including the -1 meaning "none", gives nullptr, so callers can
    // pass current_ unchecked.
    return index >= 0 && index < int(drives_.size()) ? drives_[size_t(index)].get() : nullptr;
}

void LoadedDrives::SetCurDriveInfo(int index) {
    if (CDriveRecInfo* old = drive(current_))
        for (int c = 0; c < CDriveRecInfo::kChannels; ++c)
            old->channel(c).OpenFile(-1);
    // An out-of-range index leaves no drive current instead of keeping the old one.
    current_ = drive(index) ? index : -1;
    if (CDriveRecInfo* now = drive(current_)) {
        attach(current_);
        now->gotoMillis(now->beginMs());
    }
}

}  // namespace dl

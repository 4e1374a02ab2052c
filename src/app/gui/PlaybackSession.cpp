#include "app/gui/PlaybackSession.h"

#include <QImage>
#include <QListWidget>

#include "app/gui/CMainBackPanel.h"
#include "codec/qt/QtAudioSink.h"
#include "control/CGSensorControl.h"
#include "control/CPaneVideo.h"
#include "control/CWndPanePanel.h"
#include "control/CWndPlayTimePanel.h"
#include "platform/FileSearch.h"
#include "platform/Trace.h"

namespace dl {

std::vector<GSample> driveGraphSamples(const CDriveRecInfo& drive) {
    std::vector<GSample> samples;
    const DriveChannel& key = drive.channel(drive.keyChannel());
    const int keyFile = key.currentFile();
    if (keyFile < 0 || keyFile >= key.fileCount() || key.file(keyFile).frameCount() == 0)
        return samples;
    const int64_t firstMs = key.frameMs(keyFile, 0);
    const int64_t lastMs = key.frameMs(keyFile, key.file(keyFile).frameCount() - 1);
    for (int c = 0; c < CDriveRecInfo::kChannels; ++c) {
        const DriveChannel& channel = drive.channel(c);
        for (int f = 0; f < channel.fileCount(); ++f) {
            const std::vector<FRAMEINFOVIDEO>& frames = channel.file(f).frames();
            for (int i = 0; i < int(frames.size()); ++i) {
                const int64_t timeMs = channel.frameMs(f, i);
                if (timeMs < firstMs || timeMs > lastMs) continue;
                const FRAMEINFOVIDEO& frame = frames[size_t(i)];
                GSample sample;
                sample.valid = 1;
                sample.x = frame.accelX;
                sample.y = frame.accelY;
                sample.z = frame.accelZ;
                sample.timeMs = timeMs;
                sample.kind = frame.frameType;
                sample.channel = uint8_t(c);
                samples.push_back(sample);
            }
        }
    }
    std::stable_sort(samples.begin(), samples.end(),
                     [](const GSample& a, const GSample& b) { return a.timeMs < b.timeMs; });
    return samples;
}

PlaybackSession::PlaybackSession(CMainBackPanel& panel, AppContext& context)
    : panel_(panel),
      context_(context),
      panes_(panel, [this] { return drives_.currentDrive(); }),
      positions_(panel, context.texts),
      videoTimer_([this] { clock_.tick(); }),
      logTimer_([this] { clock_.logTick(); }),
      waveOut_(std::make_unique<CAudioWaveOut>(makeSystemAudioSink())),
      clock_(drives_, time_) {
    clock_.setListener(&positions_);
    clock_.setVideoTimer(&videoTimer_);
    clock_.setLogTimer(&logTimer_);
    clock_.setWaveOut(waveOut_.get());
    positions_.onKeyFileChanged = [this](int channel) {
        CDriveRecInfo* drive = drives_.currentDrive();
        if (!drive || drive->driveKind() != 2 || channel != drive->keyChannel()) return;
        DL_TRACE("KeyChannel[%d] VDX file is changed.", channel);
        fillGraph();
        panel_.graph()->SetCursorTime(clock_.playTimeMs());
    };
    panel_.panes()->setPlayStateSource([this] { return clock_.playState(); });
}

PlaybackSession::~PlaybackSession() {
    clock_.Stop();
    clock_.setWaveOut(nullptr);
    clock_.setListener(nullptr);
    waveOut_->Close();
}

int PlaybackSession::driveCount() const {
    // LoadedDrives hands its array out only for changing; counting does not change it.
    return int(const_cast<LoadedDrives&>(drives_).drives().size());
}

bool PlaybackSession::available() const {
    return driveCount() > 0;
}

void PlaybackSession::attachLoaded(int loadedKind) {
    drives_.setLoadedKind(loadedKind);
    drives_.attachAll(&clock_, &panes_, &decoders_,
                      [this](int channel) { positions_.keyChannelFileChanged(channel); });
}

void PlaybackSession::closeDriveFiles(int index) {
    if (CDriveRecInfo* drive = drives_.drive(index))
        for (int c = 0; c < CDriveRecInfo::kChannels; ++c)
            drive->channel(c).closeFile();
}

void PlaybackSession::showDrive(int index) {
    clock_.Stop();
    CDriveRecInfo* drive = drives_.drive(index);
    if (!drive) return;
    positions_.entryName = fileNameOf(drive->chosenPath());
    drives_.SetCurDriveInfo(index);
    panel_.loadedList()->setCurrentRow(index);
    fillGraph();
    panel_.graph()->SetCursorTime(clock_.playTimeMs());
}

void PlaybackSession::fillGraph() {
    CDriveRecInfo* drive = drives_.currentDrive();
    if (!drive) {
        panel_.graph()->clear();
        return;
    }
    panel_.graph()->fill(driveGraphSamples(*drive), GSensorSource::Drive, drive->keyChannel());
}

void PlaybackSession::showNoDrive() {
    clock_.Stop();
    drives_.SetCurDriveInfo(-1);
    panel_.playTime()->setPlayTime(currentLocalTime());
}

void PlaybackSession::destroyAll() {
    clock_.Stop();
    drives_.destroyAll();
    drives_.setLoadedKind(0);
    positions_.entryName.clear();
    panel_.loadedList()->clear();
    panel_.graph()->clear();
    panel_.panes()->blankAll();
}

void PlaybackSession::fillThumbnails(int channelIndex) {
    CDriveRecInfo* drive = drives_.currentDrive();
    if (!drive || channelIndex < 0 || channelIndex >= CDriveRecInfo::kChannels) return;
    DriveChannel& channel = drive->channel(channelIndex);
    if (!channel.hasCurrentFrame()) return;
    const int file = channel.currentFile();
    const std::vector<FRAMEINFOVIDEO>& frames = channel.file(file).frames();
    const int count = int(frames.size());
    const int current = channel.currentFrameIndex();
    const int middle = 8;
    const int first = std::max(0, current - middle);
    int from = first;  // predicted frames need the frames since their key frame
    while (from > 0 && frames[size_t(from)].frameType == 3)
        --from;
    FrameDecoders decoders;
    for (int i = from; i < count && i - current + middle < kPaneCount; ++i) {
        uint32_t size = 0;
        const uint8_t* record = channel.ReadFrameAt(file, i, size);
        const FRAMEINFOVIDEO& frame = frames[size_t(i)];
        const int coding = frame.frameType == 1 ? 1 : 2;
        if (!record || !decoders.decode(channelIndex, coding, record, size) || i < first) continue;
        const ShownPicture& picture = decoders.shown(channelIndex);
        QImage view(picture.bgr.data(), picture.width, picture.height, picture.width * 3,
                    QImage::Format_BGR888);
        PaneFrameData data = paneFrameDataOf(frame, drives_.currentDriveIndex(), nullptr, 0);
        data.fileIndex = file;
        data.frameNumber = i;
        data.frameCount = count;
        panel_.panes()->pane(i - current + middle)->SetFrame(data, view.copy());
    }
}

void PlaybackSession::gotoSample(int index) {
    const std::vector<GSample>& samples = panel_.graph()->data().samples();
    CDriveRecInfo* drive = drives_.currentDrive();
    if (index < 0 || index >= int(samples.size()) || !drive) return;
    const bool playing = clock_.playState() != CMgrPlayControl::kStopped;
    const int state = clock_.playState();
    if (playing) clock_.Pause();
    // The drive lands where a picture can be shown; the position moves the cursor there.
    drive->gotoMillis(samples[size_t(index)].timeMs);
    if (playing) clock_.playAt(state);
}

void PlaybackSession::VolumeDown() {
    volume_ = std::max(0, volume_ - 1);
    DL_TRACE("Volume : %d", volume_);
}

void PlaybackSession::VolumeUp() {
    volume_ = std::min(kVolumeSteps, volume_ + 1);
    DL_TRACE("Volume : %d", volume_);
}

void PlaybackSession::Mute() {
    muted_ = !muted_;
    DL_TRACE("Mute : %d", muted_ ? 1 : 0);
}

}  // namespace dl

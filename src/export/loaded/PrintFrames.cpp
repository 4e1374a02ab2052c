#include "export/loaded/PrintFrames.h"

#include "platform/FileSearch.h"
#include "playback/FrameDecoders.h"

namespace dl {

namespace {

class NoPanes : public FrameSink {
  public:
    void showFrame(const PaneFrame&) override {}
    void showBlank(int) override {}
};

std::optional<PrintFrameInfo> currentPrintFrame(CDriveRecInfo& drive, FrameDecoders& decoders,
                                                int camera) {
    const CDriveRecChannel& channel = drive.channel(camera);
    const FRAMEINFOVIDEO* frame = channel.currentFrame();
    const ShownPicture& picture = decoders.shown(camera);
    if (!frame || picture.empty() || !drive.channelShown(camera)) return std::nullopt;
    const CInfoVdxFile& file = channel.file(channel.currentFile());
    PrintFrameInfo info;
    info.camera = camera;
    info.fileName = fileNameOf(file.GetDataPath());
    info.frameNumber = channel.currentFrameIndex() + 1;
    info.frameCount = file.frameCount();
    info.frame = *frame;
    info.width = picture.width;
    info.height = picture.height;
    info.bgr = picture.bgr;
    return info;
}

}  // namespace

std::vector<PrintFrameInfo> collectPrintFrames(CDriveRecInfo& drive, int cameraBits,
                                               const std::vector<int64_t>& momentsMs) {
    NoPanes panes;
    FrameDecoders decoders;
    DriveLinks links;
    links.panes = &panes;
    links.decoders = &decoders;
    drive.attach(links);
    std::vector<PrintFrameInfo> frames;
    for (int64_t momentMs : momentsMs) {
        drive.gotoMillis(momentMs);
        drive.DecodeCurrentFrames();
        for (int camera = 0; camera < CDriveRecInfo::kChannels; ++camera) {
            if (!(cameraBits & (1 << camera))) continue;
            if (auto info = currentPrintFrame(drive, decoders, camera)) frames.push_back(*info);
        }
    }
    drive.attach({});
    return frames;
}

}  // namespace dl

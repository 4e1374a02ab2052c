#include "playback/DriveLoadWorkers.h"

#include "formats/EntryName.h"
#include "platform/FileSearch.h"
#include "platform/TextCodec.h"
#include "platform/Trace.h"

namespace dl {
namespace {

// A folder of the card below its root, whatever the case of its letters ("CH2/NORMAL" on
// a backup copy); the lower-case path, which holds nothing, when it is missing.
std::string cardSubfolder(const std::string& root, const std::string& relative) {
    return resolvePath(root, relative, EntryKind::Folder).value_or(joinPath(root, relative));
}

std::string channelFolder(const std::string& root, int channel, const std::string& part) {
    return cardSubfolder(root, "ch" + std::to_string(channel + 1) + "/" + part);
}

std::string audioFolder(const std::string& root, const std::string& part) {
    return cardSubfolder(root, "audio/" + part);
}

std::string folderPartOf(const std::string& path) {
    return toLowerAscii(fileNameOf(parentFolderOf(path)));
}

TimeWindowMs spanOf(const CDriveRecInfo& drive) {
    return {drive.beginMs(), drive.endMs()};
}

bool cancelled(const SharedLoadStatus& status) {
    return status.load() == LoadStatus::CancelRequested;
}

// A folder below root as the card names it ("CH2/NORMAL"), for the drive's origins.
std::string relativeFolder(const std::string& root, const std::string& folder) {
    return folder.compare(0, root.size() + 1, root + "/") == 0 ? folder.substr(root.size() + 1)
                                                               : folder;
}

// The sound from the first of parts whose audio folder has files in the drive's span.
void gatherAudio(CDriveRecInfo& drive, const std::string& root,
                 const std::vector<std::string>& parts) {
    for (const std::string& part : parts) {
        const std::string folder = audioFolder(root, part);
        if (drive.audio().AddFilesInWindow(folder, spanOf(drive))) {
            drive.setOrigin(CDriveRecInfo::kAudioTrack, relativeFolder(root, folder));
            return;
        }
    }
}

// The sound taken so far reaches into the drive's span (each block stands for a second).
bool soundMeetsSpan(CDriveRecInfo& drive) {
    CAudioTrack& audio = drive.audio();
    if (audio.fileCount() == 0 || audio.file(0).frameCount() == 0) return false;
    const int last = audio.file(0).frameCount() - 1;
    return audio.blockMs(0, last) + 999 >= drive.beginMs() && audio.blockMs(0, 0) <= drive.endMs();
}

void addAudio(CDriveRecInfo& drive, const std::string& root, const std::string& chosenPath,
              const std::vector<std::string>& parts) {
    const std::string companion =
        companionFile(audioFolder(root, folderPartOf(chosenPath)), chosenPath, ".add");
    if (!companion.empty() && drive.audio().AddFile(companion)) {
        // A marker's number can name the recording after the one it lies in: a companion
        // that misses the span would leave it silent, so the span's own sound is taken.
        if (soundMeetsSpan(drive)) {
            drive.setOrigin(CDriveRecInfo::kAudioTrack, "companion");
            return;
        }
        drive.audio().clear();
    }
    gatherAudio(drive, root, parts);
}

void gatherChannel(CDriveRecInfo& drive, int channel, const std::string& root,
                   const std::vector<std::string>& parts) {
    for (const std::string& part : parts) {
        const std::string folder = channelFolder(root, channel, part);
        if (drive.channel(channel).AddFilesInWindow(folder, spanOf(drive))) {
            drive.setOrigin(channel, relativeFolder(root, folder));
            return;
        }
    }
}

// The viewer's MapType: 2 and 3 narrow the area where a frame's GPS position counts as valid.
void setMapType(CDriveRecInfo& drive, int mapType) {
    for (int c = 0; c < CDriveRecInfo::kChannels; ++c)
        drive.channel(c).setMapType(mapType);
}

LoadStatus finish(CDriveRecInfo& drive, SharedLoadStatus& status) {
    drive.updateCodingMode();
    return status.load();
}

LoadStatus loadMarkerDrive(CDriveRecInfo& drive, const std::string& chosenPath,
                           SharedLoadStatus& status) {
    const std::string root = cardRootOfPath(chosenPath);
    const int64_t markerMs = GetFileStartTime(chosenPath) * 1000;
    drive.setDriveKind(RecordingKind::Event);
    // The span holds the marker: from the pre-event to the post-event time.
    drive.setSpan(markerMs - kMarkerPreEventMs, markerMs + kMarkerPostEventMs);
    for (int c = 0; c < CDriveRecInfo::kChannels && !cancelled(status); ++c)
        gatherChannel(drive, c, root, {"normal"});
    if (!cancelled(status)) addAudio(drive, root, chosenPath, {"normal"});
    return finish(drive, status);
}

}  // namespace

int channelOfPath(const std::string& path) {
    const std::string folder = toLowerAscii(fileNameOf(parentFolderOf(parentFolderOf(path))));
    if (folder.size() == 3 && folder.compare(0, 2, "ch") == 0 && folder[2] >= '1' &&
        folder[2] <= '3')
        return folder[2] - '1';
    return 0;
}

std::string cardRootOfPath(const std::string& path) {
    return parentFolderOf(parentFolderOf(parentFolderOf(path)));
}

std::string companionFile(const std::string& folder, const std::string& chosenPath,
                          const std::string& extension) {
    const std::string title = fileTitleOf(chosenPath);
    const std::string number = title.substr(0, title.find(','));
    if (number.empty() || number.size() == title.size()) return {};
    const std::vector<std::string> found =
        findEntries(folder, number + ",*" + extension, EntryKind::File);
    return found.empty() ? std::string() : found.front();
}

LoadStatus loadEventDrive(CDriveRecInfo& drive, const std::string& chosenPath,
                          SharedLoadStatus& status, int mapType) {
    drive.reset();
    setMapType(drive, mapType);
    drive.setKeyChannel(channelOfPath(chosenPath));
    if (containsIgnoreCase(chosenPath, ".edx")) return loadMarkerDrive(drive, chosenPath, status);
    const int key = drive.keyChannel();
    // A data file removed since the scan fails the load, even where its index is still there.
    if (!drive.channel(key).AddFile(chosenPath) || drive.channel(key).file(0).frameCount() == 0 ||
        !isRegularFile(drive.channel(key).file(0).GetDataPath())) {
        status = LoadStatus::Failed;
        return LoadStatus::Failed;
    }
    drive.setDriveKind(RecordingKind::Event);
    drive.setOrigin(key, "chosen");
    const CDriveRecChannel& keyChannel = drive.channel(key);
    drive.setSpan(keyChannel.frameMs(0, 0),
                  keyChannel.frameMs(0, keyChannel.file(0).frameCount() - 1));
    const std::string root = cardRootOfPath(chosenPath);
    const std::string part = folderPartOf(chosenPath);
    for (int c = 0; c < CDriveRecInfo::kChannels && !cancelled(status); ++c) {
        if (c == key) continue;
        const std::string companion =
            companionFile(channelFolder(root, c, part), chosenPath, ".vdd");
        if (!companion.empty() && drive.channel(c).AddFile(companion))
            drive.setOrigin(c, "companion");
        else
            gatherChannel(drive, c, root, {"normal"});
    }
    if (!cancelled(status)) addAudio(drive, root, chosenPath, {"normal"});
    return finish(drive, status);
}

LoadStatus loadNormalDrive(CDriveRecInfo& drive, const std::vector<std::string>& groupFiles,
                           SharedLoadStatus& status, int mapType) {
    drive.reset();
    setMapType(drive, mapType);
    // The chosen file must still be there; a file of the group without frames (cut by a
    // power loss) is left out and the span runs over the files that have frames.
    if (groupFiles.empty() || !isRegularFile(groupFiles.front())) {
        status = LoadStatus::Failed;
        return LoadStatus::Failed;
    }
    const std::string& chosenPath = groupFiles.front();
    const int key = channelOfPath(chosenPath);
    drive.setKeyChannel(key);
    drive.setDriveKind(RecordingKind::Normal);
    for (const std::string& path : groupFiles)
        drive.channel(key).AddFileWithFrames(path);
    const CDriveRecChannel& keyChannel = drive.channel(key);
    if (keyChannel.fileCount() == 0) {
        status = LoadStatus::Failed;
        return LoadStatus::Failed;
    }
    drive.setOrigin(key, "group");
    const int last = keyChannel.fileCount() - 1;
    drive.setSpan(keyChannel.frameMs(0, 0),
                  keyChannel.frameMs(last, keyChannel.file(last).frameCount() - 1));
    const std::string root = cardRootOfPath(chosenPath);
    for (int c = 0; c < CDriveRecInfo::kChannels && !cancelled(status); ++c)
        if (c != key) gatherChannel(drive, c, root, {"normal", "event"});
    if (!cancelled(status)) gatherAudio(drive, root, {"normal", "event"});
    return finish(drive, status);
}

}  // namespace dl

#pragma once
// The loading workers of event and normal drives: each fills one drive from a chosen file
// and its companions on the other channels and in the audio folder, or gathers files by the
// drive's span where no companion exists. Folders are found whatever the case of their
// names. They poll the dialog's status between channels (2: cancel) and set it to 3 when
// the chosen file cannot be loaded.

#include <string>
#include <vector>

#include "playback/CDriveRecInfo.h"
#include "playback/LoadResult.h"

namespace dl {

// Seconds around a marker's time that a marker (".edx") drive spans.
inline constexpr int64_t kMarkerPreEventMs = 15000;
inline constexpr int64_t kMarkerPostEventMs = 5000;

// The channel number written in a recording path ("…/ch2/…" gives 1); 0 when none.
int channelOfPath(const std::string& path);
// The card root of a recording path root/chN/<folder>/<file>.
std::string cardRootOfPath(const std::string& path);
// The first "<number>,*<extension>" file in folder for the chosen file's entry number;
// empty when there is none.
std::string companionFile(const std::string& folder, const std::string& chosenPath,
                          const std::string& extension);

// Fills drive from an event file (or a marker); status failed on failure. Returns the
// status. mapType is the viewer's MapType setting (2 and 3 narrow the valid GPS area).
LoadStatus loadEventDrive(CDriveRecInfo& drive, const std::string& chosenPath,
                          SharedLoadStatus& status, int mapType = 0);
// Fills drive from the files of one normal group (the chosen file first). Files without
// frames are left out; the chosen file must exist.
LoadStatus loadNormalDrive(CDriveRecInfo& drive, const std::vector<std::string>& groupFiles,
                           SharedLoadStatus& status, int mapType = 0);

}  // namespace dl

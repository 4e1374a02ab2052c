// ".edx" markers on arbitrary bytes: the event code the catalogue shows, and loading the
// marker's drive as the viewer does (its span from the name, the cameras' normal files
// around it). Input: byte 0 chooses the camera folder and whether a normal recording of
// the marker's moment lies beside it; the rest is the marker file.
#include <stdlib.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "catalogue/EntryInfo.h"
#include "platform/FileSearch.h"
#include "platform/ProfileFile.h"
#include "platform/UserFolders.h"
#include "playback/CDriveRecInfo.h"
#include "playback/DriveLoadWorkers.h"

namespace {

const char* const kMarkerName = "0007,2012.05.01.10.20.30.edx";

std::string cardFolder() {
    static const std::string folder = [] {
        std::string made = "/tmp/drivlook-fuzz-edx-XXXXXX";
        if (!mkdtemp(made.data())) __builtin_trap();
        return made;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string root = cardFolder();
    const std::string channel = "ch" + std::to_string(1 + data[0] % 3);
    const std::string folder = root + "/" + channel + "/event";
    dl::makeFolders(folder);
    const std::string marker = folder + "/" + kMarkerName;
    dl::writeFileAtomically(marker, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    const std::string normal = root + "/ch1/normal";
    dl::makeFolders(normal);
    const std::string neighbour = normal + "/0006,2012.05.01.10.20.00.vdx";
    if (data[0] & 8)
        dl::writeFileAtomically(neighbour,
                                std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    else
        std::remove(neighbour.c_str());

    dl::GetEventCode(marker);
    dl::CDriveRecInfo drive;
    dl::SharedLoadStatus status{dl::LoadStatus::Running};
    dl::loadEventDrive(drive, marker, status, (data[0] & 4) ? 2 : 0);
    return 0;
}

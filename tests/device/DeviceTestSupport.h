#pragma once
// Stand-ins for the rest of the viewer and the card's volume in device tests.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "device/RecordedDataService.h"
#include "platform/BlockDevices.h"
#include "support/ScriptedPrompts.h"

namespace dl::test {

// Records the calls in order; the backup succeeds unless told otherwise.
class RecordingDataService : public RecordedDataService {
  public:
    std::vector<std::string> calls;
    bool backupSucceeds = true;

    void closeLoaded() override { calls.push_back("close"); }
    bool backupRecordings(const std::string&) override {
        calls.push_back("backup");
        return backupSucceeds;
    }
    void deleteRecordedFiles(const std::string&) override { calls.push_back("delete"); }
};

// Every path lies on the one volume given.
class FakeBlockDevices : public BlockDevices {
  public:
    std::optional<MountedVolume> volume;
    std::optional<MountedVolume> volumeOf(const std::string&) const override { return volume; }
};

}  // namespace dl::test

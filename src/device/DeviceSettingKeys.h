#pragma once
// The device settings by the set.ini key names: every key with its value (for listings)
// and changing the dialog's state by key (for the command line).

#include <string>
#include <utility>
#include <vector>

#include "device/DeviceSettingModel.h"

namespace dl {

// Every set.ini key with its value in the record, in the order of the recorder's table.
std::vector<std::pair<std::string, int>> setIniValues(const RecorderSettings& settings);

// Sets the dialog control behind a set.ini key (names compare ignoring case). Returns ""
// on success, else why the value cannot be taken (unknown or read-only key, a value that
// is not offered).
std::string applySettingKey(DeviceSettingModel& model, const std::string& key, int value);

// True for the keys that change the channel set-up (USECHANNELn, RECINGMODEn); apply
// them first, because they rebuild the frame-rate and event-record choices.
bool isChannelSetupKey(const std::string& key);

}  // namespace dl

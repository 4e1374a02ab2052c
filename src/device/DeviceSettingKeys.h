#pragma once
// Changing the dialog's state by set.ini key names (for the command line).

#include <string>
#include <utility>
#include <vector>

#include "device/DeviceSettingModel.h"

namespace dl {

// Sets the dialog control behind a set.ini key (names compare ignoring case). Returns ""
// on success, else why the value cannot be taken (unknown or read-only key, a value that
// is not offered).
std::string applySettingKey(DeviceSettingModel& model, const std::string& key, int value);

// True for the keys that change the channel set-up (USECHANNELn, RECINGMODEn); apply
// them first, because they rebuild the frame-rate and event-record choices.
bool isChannelSetupKey(const std::string& key);

}  // namespace dl

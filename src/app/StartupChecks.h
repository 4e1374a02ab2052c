#pragma once
// Start-up checks that need no window: the program folder's skin description and check
// file, and the debug switch of the command line.

#include <optional>
#include <string>
#include <vector>

#include "app/LanguageTable.h"

namespace dl {

inline constexpr const char* kSkinFileName = "drivlook.dsc";
inline constexpr const char* kCheckFileName = "drivlook.chk";

// The name of the first of drivlook.dsc and drivlook.chk that cannot be opened for
// reading in programFolder; nullopt when both open.
std::optional<std::string> missingProgramFile(const std::string& programFolder);

// The "Check File : name" message for a missing program file.
std::string checkFileMessage(const LanguageTable& texts, const std::string& missingFile);

// True when an argument is the debug switch "/debug" (case ignored; "--debug" too).
bool hasDebugSwitch(const std::vector<std::string>& arguments);

}  // namespace dl

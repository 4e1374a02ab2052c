#pragma once
// What the catalogue reads from a few bytes of a recording: the event code, and the names
// of event kinds and week days shown beside it.

#include <cstdint>
#include <string>

#include "app/LanguageTable.h"

namespace dl {

// The event code of an event data file (the trigger byte of its first frame record) or of
// a 26-byte ".edx" marker (its byte 7). 0 when it cannot be read.
uint8_t GetEventCode(const std::string& path);

// The name of a single-bit event code ("G-Sensor", ...); empty for a combined or unknown code.
std::string GetEventTypeName(int code, const LanguageTable& texts);

}  // namespace dl

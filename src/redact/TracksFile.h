#pragma once
// The file of redaction tracks that the command line reads and the window saves and opens:
//
//   {"tracks": [{"camera": 1, "follow": true, "shape": "box",
//                "keys": [{"time": "YYYY.MM.DD hh:mm:ss.mmm", "x": 0, "y": 0, "w": 0, "h": 0}],
//                "end": "YYYY.MM.DD hh:mm:ss.mmm"}]}
//
// camera 1 to 3; shape "box" or "ellipse"; boxes in the camera's picture pixels; "end" is
// optional. A file that breaks any of this is refused whole, with the place of the first
// fault ("tracks[0].keys[1].w: ...").

#include <string>

#include "redact/RedactTracks.h"

namespace dl {

// False, with the fault in error, when text is not a valid tracks file.
bool parseTracksText(const std::string& text, RedactTracks& tracks, std::string& error);
std::string tracksText(const RedactTracks& tracks);

// The file at path; the fault names the file.
bool readTracksFile(const std::string& path, RedactTracks& tracks, std::string& error);
// Written beside path and moved into place, so a failed write leaves the old file.
bool writeTracksFile(const std::string& path, const RedactTracks& tracks, std::string& error);

}  // namespace dl

#pragma once
// The options of the exports that hide regions: --redact FILE (a tracks file) and
// --redact-style blur|pixelate; and their --hide-position-and-time.

#include <CLI/CLI.hpp>
#include <string>

#include "cli/CliCommon.h"
#include "redact/TracksFile.h"

namespace dl::cli {

// The tracks of --redact (none without it) and the style of --redact-style.
struct RedactChoice {
    std::string file;
    std::string style = "blur";

    RedactTracks tracks() const {
        RedactTracks tracks;
        if (std::string error; !file.empty() && !readTracksFile(file, tracks, error))
            throw UserError("--redact: " + error);
        return tracks;
    }
    RedactStyle redactStyle() const {
        return style == "pixelate" ? RedactStyle::Pixelate : RedactStyle::Blur;
    }
    void addOptions(CLI::App& command) {
        command.add_option("--redact", file,
                           "Hide the regions of a tracks file (faces, number plates)");
        command.add_option("--redact-style", style, "How regions are hidden")
            ->check(CLI::IsMember({"blur", "pixelate"}));
    }
};

// --hide-position-and-time: the time and the position left out of the pictures, the files'
// comments and the names the export chooses.
inline void addHidePositionAndTimeFlag(CLI::App& command, bool& hide) {
    command.add_flag("--hide-position-and-time", hide,
                     "Leave the time and the position out of the pictures, the comments and "
                     "the names chosen");
}

}  // namespace dl::cli

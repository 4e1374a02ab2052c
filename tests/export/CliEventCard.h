#pragma once
// A card with one MPEG-4 event for drivlook-cli runs: front and rear at 15 fps for 3 s
// (720×240 fields) from 12:03:07 on 3 May 2010 (TZ UTC-9), audio for the first 2 s, and an
// output folder and a settings folder of its own.

#include <algorithm>
#include <string>
#include <vector>

#include "Mpeg4Card.h"
#include "cli/RunCli.h"
#include "common/TestSupport.h"
#include "platform/FileSearch.h"
#include "samplecard/SampleDrive.h"

namespace dl::test {

struct CliEventCard {
    TempDir card, out, config;
    std::string env;

    CliEventCard() : env("XDG_CONFIG_HOME=" + config.path() + " TZ=UTC-9") {
        setTimeZone("UTC-9");
        writeMpeg4Event(card.path(), samplecard::makeLocalTime(2010, 5, 3, 12, 3, 7), 15, 45, 3,
                        {0, 2}, 2);
    }
    // command CARD ROW... ARGUMENTS...
    CliResult run(const char* command, std::vector<std::string> arguments,
                  std::vector<std::string> row = {"--event", "0"}) {
        arguments.insert(arguments.begin(), row.begin(), row.end());
        arguments.insert(arguments.begin(),
                         {"--program-folder", DRIVLOOK_PROGRAM_DIR, command, card.path()});
        return runCli(env, arguments);
    }
    // The sorted names of the files in the output folder.
    std::vector<std::string> writtenNames() const {
        std::vector<std::string> names;
        for (const std::string& path : findEntries(out.path(), "*"))
            names.push_back(fileNameOf(path));
        std::sort(names.begin(), names.end());
        return names;
    }
    // The viewer's vendor kind for the runs (the settings file of vendor kind 1's folder).
    void setVendorKind(int kind) {
        writeFile(config.file("Tarsilon/KLT-S/rovududo.ini"),
                  "[GUI]\nVender=" + std::to_string(kind) + "\n");
    }
};

}  // namespace dl::test

#pragma once
// Shared frame of drivlook-cli's subcommands.
//
// Exit codes: 0 success, 1 a failure the user caused (one line on stderr), 2 bad
// arguments. A list row is its 0-based position in the list's display order; a time is
// "YYYY.MM.DD hh:mm:ss"; --json prints one JSON document (or JSON lines when streaming).

#include <CLI/CLI.hpp>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/AppContext.h"

namespace dl::cli {

// Thrown by a command for a failure the user caused; main prints it and exits with 1.
struct UserError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class CliContext {
  public:
    std::string programFolder;  // --program-folder, else the folder found from the executable
    bool gpsTime = false;       // --gps-time: the viewer setting ShowGpsTime for this run
    // --units, --clock, --date-order: the viewer's display settings for this run; empty:
    // as the settings say.
    std::string units;
    std::string clock;
    std::string dateOrder;

    // The application context for programFolder, built on first use.
    AppContext& app();

    // The subcommand that was chosen sets this; main runs it after parsing.
    std::function<int()> run;

  private:
    std::unique_ptr<AppContext> app_;
};

// Adds --gps-time to a command that prints or exports times: they are shown with the
// recorder clock's error, measured against GPS, taken off (the viewer setting ShowGpsTime).
void addGpsTimeFlag(CLI::App& command, CliContext& context);

// Adds --units metric|imperial, --clock 24|12 and --date-order recorder|locale to a command
// that prints or exports speeds and times.
void addDisplayOptions(CLI::App& command, CliContext& context);
// --units alone, for commands that show speeds but no clock or date of their own making.
void addUnitsOption(CLI::App& command, CliContext& context);

using CommandRegistrar = void (*)(CLI::App& cli, CliContext& context);

// Every subcommand module adds itself to this list (see Commands.cpp).
const std::vector<CommandRegistrar>& commandRegistrars();

}  // namespace dl::cli

/*
 * Entry point of drivlook-cli. main builds the parser, lets each registrar add its subcommands,
 * parses the arguments, then runs the closure that the chosen subcommand left in CliContext::run.
 * The outcome becomes exit code 0, 1 or 2. The display and --gps-time options only fill CliContext
 * fields, and CliContext::app applies them to the settings when a command asks for the context.
 */
#include <cstdio>
#include <iostream>

#include "app/ProgramFolder.h"
#include "cli/CliCommon.h"

namespace dl::cli {

// The context is initialised from programFolder on the first call only. The option overrides below
// are applied again on every call, and each field is left as the settings have it when its option
// was not given.
AppContext& CliContext::app() {
    if (!app_) {
        app_ = std::make_unique<AppContext>();
        AppContext::initialise(*app_, programFolder);
    }
    // The flag can only turn ShowGpsTime on. Without it, the settings' own value stays.
    if (gpsTime) app_->settings.showGpsTime = 1;
    DisplayFormat& display = app_->settings.display;
    if (!units.empty()) display.setUnits(units == "imperial");
    if (!clock.empty()) display.clock = clock == "12" ? ClockHours::Twelve : ClockHours::TwentyFour;
    if (!dateOrder.empty())
        display.dateOrder = dateOrder == "locale" ? DateOrder::Locale : DateOrder::Recorder;
    return *app_;
}

void addUnitsOption(CLI::App& command, CliContext& context) {
    command.add_option("--units", context.units, "Speeds and distances (default: the settings')")
        ->check(CLI::IsMember({"metric", "imperial"}));
}

void addDisplayOptions(CLI::App& command, CliContext& context) {
    addUnitsOption(command, context);
    command.add_option("--clock", context.clock, "A 24- or 12-hour clock (default: the settings')")
        ->check(CLI::IsMember({"24", "12"}));
    command
        .add_option("--date-order", context.dateOrder,
                    "Dates as the recorder writes them or in the locale's order")
        ->check(CLI::IsMember({"recorder", "locale"}));
}

void addGpsTimeFlag(CLI::App& command, CliContext& context) {
    command.add_flag("--gps-time", context.gpsTime,
                     "Show times with the recorder clock's error (measured against GPS) taken off");
}

}  // namespace dl::cli

int main(int argc, char** argv) {
    using namespace dl::cli;
    CLI::App cli{"Drivlook command line: inspect, play and export drive recorder cards",
                 "drivlook-cli"};
    cli.set_version_flag("--version", "drivlook-cli " DRIVLOOK_VERSION);
    cli.require_subcommand(1);
    CliContext context;
    context.programFolder = dl::programFolder();
    cli.add_option("--program-folder", context.programFolder,
                   "Folder of the program's data: language files, seed settings, map pages "
                   "(default: found from the executable)");
    // One line for bad arguments: what is wrong, and where the help is.
    cli.failure_message([](const CLI::App* app, const CLI::Error& error) {
        // The command path is built from the parsed subcommands, for example "drivlook-cli scan",
        // so the hint points at that subcommand's help.
        std::string command = "drivlook-cli";
        for (const CLI::App* sub : app->get_subcommands())
            command += " " + sub->get_name();
        return "drivlook-cli: " + std::string(error.what()) + " (see " + command + " --help)\n";
    });
    for (CommandRegistrar registrar : commandRegistrars())
        registrar(cli, context);

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // cli.exit prints the message. --help and --version give 0, and every other parse failure
        // is mapped to 2.
        int code = cli.exit(error);
        return code == 0 ? 0 : 2;
    }
    try {
        // When no command set run, this returns 2, the same code as bad arguments. Any exception
        // other than UserError also ends with one stderr line and exit code 1.
        return context.run ? context.run() : 2;
    } catch (const UserError& error) {
        std::cerr << "drivlook-cli: " << error.what() << "\n";
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "drivlook-cli: " << error.what() << "\n";
        return 1;
    }
}

// The list of drivlook-cli subcommands.
#include "cli/CliCommon.h"

namespace dl::cli {

void registerTextCommands(CLI::App& cli, CliContext& context);
void registerSampleCardCommands(CLI::App& cli, CliContext& context);
void registerCodecCommands(CLI::App& cli, CliContext& context);
void registerDeviceCommands(CLI::App& cli, CliContext& context);
void registerCardCommands(CLI::App& cli, CliContext& context);

const std::vector<CommandRegistrar>& commandRegistrars() {
    static const std::vector<CommandRegistrar> registrars = {
        registerTextCommands,
        registerSampleCardCommands,
        registerCodecCommands,
        registerDeviceCommands,
        registerCardCommands,
    };
    return registrars;
}

}  // namespace dl::cli

// The list of drivlook-cli subcommands.
#include "cli/CliCommon.h"

namespace dl::cli {

void registerTextCommands(CLI::App& cli, CliContext& context);

const std::vector<CommandRegistrar>& commandRegistrars() {
    static const std::vector<CommandRegistrar> registrars = {
        registerTextCommands,
    };
    return registrars;
}

}  // namespace dl::cli

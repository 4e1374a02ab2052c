// The list of drivlook-cli subcommands.
#include "cli/CliCommon.h"

namespace dl::cli {

// Declares each command module's registration function and collects them in commandRegistrars, the
// one list of drivlook-cli subcommands. Every registrar takes the CLI11 app and the shared
// CliContext and adds its own subcommands, which store their work in the context when selected.
// The map command and the print, MP4, evidence and batch-export commands exist only in builds that
// define DRIVLOOK_HAVE_MAP_SERVER or DRIVLOOK_HAVE_PRINT. Their declarations and their list
// entries therefore sit under the same #ifdef. Adding a module takes both a declaration here and
// an entry in the list, inside matching conditionals; registerDecodeCommand keeps its singular
// name.
void registerTextCommands(CLI::App& cli, CliContext& context);
void registerSampleCardCommands(CLI::App& cli, CliContext& context);
void registerCodecCommands(CLI::App& cli, CliContext& context);
void registerDeviceCommands(CLI::App& cli, CliContext& context);
void registerCardCommands(CLI::App& cli, CliContext& context);
void registerBackupCommands(CLI::App& cli, CliContext& context);
void registerIndexCommands(CLI::App& cli, CliContext& context);
void registerCatalogueCommands(CLI::App& cli, CliContext& context);
void registerLogCommands(CLI::App& cli, CliContext& context);
void registerVideoExportCommands(CLI::App& cli, CliContext& context);
void registerKmlExportCommands(CLI::App& cli, CliContext& context);
void registerTelemetryExportCommands(CLI::App& cli, CliContext& context);
#ifdef DRIVLOOK_HAVE_MAP_SERVER
void registerMapCommands(CLI::App& cli, CliContext& context);
#endif
#ifdef DRIVLOOK_HAVE_PRINT
void registerPrintCommands(CLI::App& cli, CliContext& context);
void registerMp4ExportCommands(CLI::App& cli, CliContext& context);
void registerEvidenceCommands(CLI::App& cli, CliContext& context);
void registerBatchExportCommands(CLI::App& cli, CliContext& context);
#endif
void registerPlayCommands(CLI::App& cli, CliContext& context);
void registerLoadCommands(CLI::App& cli, CliContext& context);
void registerDecodeCommand(CLI::App& cli, CliContext& context);
void registerSearchCommands(CLI::App& cli, CliContext& context);
void registerClockCommands(CLI::App& cli, CliContext& context);
void registerRedactCommands(CLI::App& cli, CliContext& context);
void registerLibraryCommands(CLI::App& cli, CliContext& context);

// The function-local static is built once, on the first call (thread-safe initialisation since
// C++11), and every caller gets a reference to that same vector, in the order written below.
const std::vector<CommandRegistrar>& commandRegistrars() {
    // One module per line, so that adding one is a one-line change.
    // clang-format off
    static const std::vector<CommandRegistrar> registrars = {
        registerTextCommands,
        registerSampleCardCommands,
        registerCodecCommands,
        registerDeviceCommands,
        registerCardCommands,
        registerBackupCommands,
        registerIndexCommands,
        registerCatalogueCommands,
        registerLogCommands,
        registerVideoExportCommands,
        registerKmlExportCommands,
        registerTelemetryExportCommands,
#ifdef DRIVLOOK_HAVE_MAP_SERVER
        registerMapCommands,
#endif
#ifdef DRIVLOOK_HAVE_PRINT
        registerPrintCommands,
        registerMp4ExportCommands,
        registerEvidenceCommands,
        registerBatchExportCommands,
#endif
        registerPlayCommands,
        registerLoadCommands,
        registerDecodeCommand,
        registerSearchCommands,
        registerClockCommands,
        registerRedactCommands,
        registerLibraryCommands,
    };
    // clang-format on
    return registrars;
}

}  // namespace dl::cli

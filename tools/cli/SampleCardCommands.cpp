// "make-sample-card": writes a small recorder card for trying the viewer out.
#include <iostream>

#include "cli/CliCommon.h"
#include "samplecard/SampleCard.h"

namespace dl::cli {

void registerSampleCardCommands(CLI::App& cli, CliContext& context) {
    auto outDir = std::make_shared<std::string>();
    CLI::App* command = cli.add_subcommand(
        "make-sample-card", "Write a small recorder card (events, normal recordings, memos)");
    command->add_option("OUTDIR", *outDir, "Folder to write the card into")->required();
    command->callback([&context, outDir] {
        context.run = [outDir] {
            samplecard::CardPlan plan;
            try {
                plan = samplecard::makeSampleCard(*outDir);
            } catch (const std::runtime_error& error) {
                throw UserError(error.what());
            }
            std::cout << "Sample card written to " << *outDir << ": " << plan.recordings.size()
                      << " recordings, " << plan.memos.size() << " memos\n";
            return 0;
        };
    });
}

}  // namespace dl::cli

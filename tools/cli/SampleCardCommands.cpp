// "make-sample-card": writes a small recorder card for trying the viewer out.
#include <iostream>

#include "cli/CliCommon.h"
#include "samplecard/CodecPictures.h"
#include "samplecard/SampleCard.h"

namespace dl::cli {

// Each option is held in a shared_ptr captured by the callbacks, so its parsed value is still
// there when context.run is called later.
void registerSampleCardCommands(CLI::App& cli, CliContext& context) {
    auto outDir = std::make_shared<std::string>();
    CLI::App* command = cli.add_subcommand(
        "make-sample-card", "Write a small recorder card (events, normal recordings, memos)");
    command->add_option("OUTDIR", *outDir, "Folder to write the card into")->required();
    auto placeholders = std::make_shared<bool>(false);
    command->add_flag("--placeholder-pictures", *placeholders,
                      "Write placeholder bytes instead of encoded pictures (faster)");
    // Zero, the default, writes the normal sample card. A given value must be between 1 and 600
    // and switches to the parked card.
    auto parkedMinutes = std::make_shared<int>(0);
    command
        ->add_option("--parked-minutes", *parkedMinutes,
                     "Write instead a normal group with this many minutes parked between two "
                     "minutes of driving, on the front camera, with its logs")
        ->check(CLI::Range(1, 600));
    command->callback([&context, outDir, placeholders, parkedMinutes] {
        context.run = [outDir, placeholders, parkedMinutes] {
            samplecard::CardPlan plan;
            samplecard::SampleCardOptions options;
            // Without --placeholder-pictures, codec pictures are supplied; otherwise options keeps
            // its default pictures.
            if (!*placeholders) options.pictures = samplecard::codecPictures();
            try {
                // The minutes are passed on as seconds, so 5 becomes 300.
                plan = *parkedMinutes > 0
                           ? samplecard::makeParkedCard(*outDir, *parkedMinutes * 60, options)
                           : samplecard::makeSampleCard(*outDir, options);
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

// "text" and "settings-path": the language table and the viewer settings file.
#include <iostream>

#include "cli/CliCommon.h"

namespace dl::cli {

// Each callback only stores context.run, so the printing happens later, when context.run is
// called.
void registerTextCommands(CLI::App& cli, CliContext& context) {
    struct Arguments {
        std::string section, key, defaultText;
    };
    // The shared_ptr keeps the parsed strings alive for the closure stored in context.run.
    auto arguments = std::make_shared<Arguments>();
    CLI::App* text = cli.add_subcommand("text", "Print a text of the language table");
    text->add_option("SECTION", arguments->section, "Section, e.g. PullDownMenu")->required();
    text->add_option("KEY", arguments->key, "Key, e.g. FileExit")->required();
    text->add_option("DEFAULT", arguments->defaultText, "English default")->required();
    text->callback([&context, arguments] {
        context.run = [&context, arguments] {
            // SECTION, KEY and DEFAULT go into the language table lookup as given, and the result
            // is printed on one line.
            std::cout << context.app().texts.text(arguments->section, arguments->key,
                                                  arguments->defaultText)
                      << "\n";
            return 0;
        };
    });

    CLI::App* settingsPath =
        cli.add_subcommand("settings-path", "Print the viewer settings file in use");
    settingsPath->callback([&context] {
        context.run = [&context] {
            // Prints the path of the settings file that the app context reports.
            std::cout << context.app().settings.settingsFile() << "\n";
            return 0;
        };
    });
}

}  // namespace dl::cli

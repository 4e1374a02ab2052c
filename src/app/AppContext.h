#pragma once
// What the application object holds for the whole run, created once in main and passed
// down: the program folder, the language table, the viewer settings, the debug flag and
// the kind of list last loaded.

#include <atomic>
#include <string>

#include "app/LanguageTable.h"
#include "app/LoadedKind.h"
#include "app/ViewerSettings.h"

namespace dl {

struct AppContext {
    std::string programFolder;
    LanguageTable texts;
    ViewerSettings settings;
    bool debug = false;
    std::atomic<LoadedKind> loadedKind{LoadedKind::None};

    // Reads the settings and chooses the language file for programFolder.
    static void initialise(AppContext& context, const std::string& programFolder);
};

inline void AppContext::initialise(AppContext& context, const std::string& programFolder) {
    context.programFolder = programFolder;
    context.settings = ViewerSettings::load(programFolder);
    context.texts = LanguageTable::choose(programFolder);
}

}  // namespace dl

#pragma once
// Where the program's own data lives (skin description, check file, language files, seed
// settings, map pages and icons): found from the executable, never from the working
// folder, so a shortcut, a menu entry or a shell in any folder starts the same program.

#include <string>

namespace dl {

// The executable's own folder when it holds the check file (the build folder, where data
// and programs sit together); else the data folder of the installed layout, beside the
// executable's bin folder (<prefix>/share/drivlook); the executable's folder when neither
// holds it (the start-up check then names the missing file).
std::string programFolder();

// The same choice for an executable in executableFolder.
std::string programFolderFor(const std::string& executableFolder);

}  // namespace dl

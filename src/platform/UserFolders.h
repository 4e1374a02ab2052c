#pragma once
// The user's folders (application data as XDG config, documents, the runtime folder) and
// the folder of the running executable.

#include <string>

namespace dl {

// $XDG_CONFIG_HOME, else $HOME/.config; empty when neither can be found.
std::string appDataFolder();
// The user's data folder: $XDG_DATA_HOME, else $HOME/.local/share; empty when neither can
// be found.
std::string userDataFolder();

// The XDG documents folder ($XDG_DOCUMENTS_DIR, the user-dirs.dirs entry, else
// $HOME/Documents), created when missing; $HOME when it cannot be created, "/" last.
std::string documentsFolder();

// $XDG_RUNTIME_DIR, else /tmp.
std::string runtimeFolder();

// The folder of the running executable, symbolic links resolved; empty when the system
// cannot tell.
std::string executableFolder();

// Creates path and its missing parents; true when it exists as a folder afterwards.
bool makeFolders(const std::string& path);

}  // namespace dl

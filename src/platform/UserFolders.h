#pragma once
// The user's folders: application data (XDG config), documents and the runtime folder.

#include <string>

namespace dl {

// $XDG_CONFIG_HOME, else $HOME/.config; empty when neither can be found.
std::string appDataFolder();

// The XDG documents folder ($XDG_DOCUMENTS_DIR, the user-dirs.dirs entry, else
// $HOME/Documents), created when missing; $HOME when it cannot be created, "/" last.
std::string documentsFolder();

// $XDG_RUNTIME_DIR, else /tmp.
std::string runtimeFolder();

// The current directory ("." when it cannot be read); the viewer runs in its program folder.
std::string currentFolder();

// Creates path and its missing parents; true when it exists as a folder afterwards.
bool makeFolders(const std::string& path);

}  // namespace dl

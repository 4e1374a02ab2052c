/*
 * Finds the user's XDG folders from environment variables with fixed fallbacks below $HOME,
 * creates folders on demand, and finds the running executable's folder through /proc.
 * documentsFolder tries $XDG_DOCUMENTS_DIR, then the XDG_DOCUMENTS_DIR line of user-dirs.dirs in
 * the config folder, then $HOME/Documents, and creates the chosen folder before returning it.
 */
#include "platform/UserFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "platform/FileSearch.h"

namespace dl {
namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    // An unset and an empty variable both give an empty string, and every caller here treats empty
    // as absent.
    return value ? std::string(value) : std::string();
}

// Reads XDG_DOCUMENTS_DIR="$HOME/..." from user-dirs.dirs.
std::string documentsFromUserDirs(const std::string& home) {
    std::string config = appDataFolder();
    if (config.empty()) return {};
    std::ifstream in(joinPath(config, "user-dirs.dirs"));
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(in, line)) {
        // rfind at position 0 is a prefix test, so indented or commented-out lines are skipped.
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // Only a leading $HOME is expanded: "$HOME/Docs" becomes home followed by "/Docs"; any
        // other variable stays literal.
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        return value;
    }
    return {};
}

}  // namespace

std::string appDataFolder() {
    std::string config = environment("XDG_CONFIG_HOME");
    if (!config.empty()) return config;
    std::string home = environment("HOME");
    return home.empty() ? std::string() : joinPath(home, ".config");
}

std::string userDataFolder() {
    std::string data = environment("XDG_DATA_HOME");
    if (!data.empty()) return data;
    std::string home = environment("HOME");
    return home.empty() ? std::string() : joinPath(home, ".local/share");
}

std::string documentsFolder() {
    std::string home = environment("HOME");
    std::string documents = environment("XDG_DOCUMENTS_DIR");
    if (documents.empty()) documents = documentsFromUserDirs(home);
    if (documents.empty() && !home.empty()) documents = joinPath(home, "Documents");
    // When creation fails, the result falls back to home, or to "/" when HOME is unset.
    if (!documents.empty() && makeFolders(documents)) return documents;
    return home.empty() ? std::string("/") : home;
}

std::string runtimeFolder() {
    std::string runtime = environment("XDG_RUNTIME_DIR");
    return runtime.empty() ? std::string("/tmp") : runtime;
}

bool makeFolders(const std::string& path) {
    if (path.empty()) return false;
    if (isFolder(path)) return true;
    std::string parent = parentFolderOf(path);
    // Recurses up to the first existing ancestor; its result is ignored because the mkdir below
    // reports failure anyway, and parent != path stops the recursion at the root.
    if (!parent.empty() && parent != path && !isFolder(parent)) makeFolders(parent);
    // EEXIST on an existing folder covers another process creating it between the check and mkdir.
    return ::mkdir(path.c_str(), 0755) == 0 || (errno == EEXIST && isFolder(path));
}

std::string executableFolder() {
    char buffer[4096];
    // readlink writes no terminating null, so the returned length bounds the string.
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return {};
    return parentFolderOf(std::string(buffer, static_cast<size_t>(length)));
}

}  // namespace dl

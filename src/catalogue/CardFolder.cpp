/*
 * Resolves paths below a card root to their real spelling on disk and checks whether a folder is a
 * recorder card. FolderListing reads one directory once; later filters and name look-ups reuse
 * that result without listing the directory again. companionPath uses a listing to find the file
 * with the same title and another extension.
 */
#include "catalogue/CardFolder.h"

#include "formats/EntryName.h"
#include "platform/FileSearch.h"
#include "platform/TextCodec.h"

namespace dl {
namespace {

// The size check comes first so the tail is only taken when the text is long enough; a shorter
// text never matches.
bool endsWithIgnoreCase(const std::string& text, const std::string& ending) {
    return text.size() >= ending.size() &&
           equalsIgnoreCase(std::string_view(text).substr(text.size() - ending.size()), ending);
}

}  // namespace

std::optional<std::string> cardFolder(const std::string& root, const std::string& relative) {
    return resolvePath(root, relative, EntryKind::Folder);
}

std::optional<std::string> cardFile(const std::string& root, const std::string& relative) {
    return resolvePath(root, relative, EntryKind::File);
}

bool hasRecorderFolders(const std::string& root) {
    if (root.empty()) return false;
    // Each of the five folders must resolve; a root that lacks any of them, such as memo, is not a
    // recorder card.
    for (const char* folder : {"ch1/event", "ch1/normal", "log", "audio", "memo"})
        if (!cardFolder(root, folder)) return false;
    return true;
}

FolderListing::FolderListing(const std::string& folder)
    : paths_(findEntries(folder, "*", EntryKind::Any)) {
    byLowerName_.reserve(paths_.size());
    for (size_t i = 0; i < paths_.size(); ++i)
        byLowerName_.emplace(toLowerAscii(fileNameOf(paths_[i])), i);
}

std::vector<std::string> FolderListing::filesWithExtension(const std::string& extension) const {
    std::vector<std::string> files;
    for (const std::string& path : paths_)
        if (endsWithIgnoreCase(path, extension) && isRegularFile(path)) files.push_back(path);
    return files;
}

std::vector<std::string> FolderListing::nonFolderEntries() const {
    std::vector<std::string> entries;
    for (const std::string& path : paths_)
        if (!isFolder(path)) entries.push_back(path);
    return entries;
}

std::optional<std::string> FolderListing::find(const std::string& name) const {
    auto found = byLowerName_.find(toLowerAscii(name));
    if (found == byLowerName_.end()) return std::nullopt;
    return paths_[found->second];
}

std::string companionPath(const FolderListing& folder, const std::string& path,
                          const std::string& extension) {
    std::string name = fileTitleOf(path) + extension;
    // An existing entry gives its real spelling: "a.VDD" with ".vdx" finds "A.VDX". When there is
    // none, the name is built beside path with the extension as given.
    if (auto found = folder.find(name)) return *found;
    return joinPath(parentFolderOf(path), name);
}

}  // namespace dl

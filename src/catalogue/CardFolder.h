#pragma once
// The card's folder tree, looked up case-insensitively ("CH1" and "ch1" both occur), and
// one-pass listings of its folders that keep real paths.

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace dl {

// The real path of a folder below the card root, e.g. "ch1/event"; none when missing.
std::optional<std::string> cardFolder(const std::string& root, const std::string& relative);

// The real path of a file below the card root, e.g. "config/set.ini".
std::optional<std::string> cardFile(const std::string& root, const std::string& relative);

// True when root holds the recorder's folder tree: ch1/event, ch1/normal, log, audio, memo.
bool hasRecorderFolders(const std::string& root);

// The entries of one folder, read once: files by extension and a case-insensitive
// look-up by name.
class FolderListing {
  public:
    FolderListing() = default;
    explicit FolderListing(const std::string& folder);

    // Regular files whose name ends in extension (".vdd"; case ignored), in directory order.
    std::vector<std::string> filesWithExtension(const std::string& extension) const;
    // Every entry that is not a folder (files, and anything else that sits in a file's
    // place), in directory order.
    std::vector<std::string> nonFolderEntries() const;
    // The real path of the entry named name (case ignored).
    std::optional<std::string> find(const std::string& name) const;

  private:
    std::vector<std::string> paths_;
    std::unordered_map<std::string, size_t> byLowerName_;
};

// The same file name with another extension, found case-insensitively beside it
// ("a.VDD" → "a.vdx" or "a.VDX"); when no such entry exists, the path it would have.
std::string companionPath(const FolderListing& folder, const std::string& path,
                          const std::string& extension);

}  // namespace dl

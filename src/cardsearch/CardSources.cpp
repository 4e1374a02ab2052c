/*
 * Lists a card's data files from a fixed table of folders: each camera's event and normal folders,
 * the audio event and normal folders, and the log folder. The folders are handed out to up to
 * eight threads, and each folder's results go into its own slot. Joining the slots therefore keeps
 * table order. Within a folder, one pass splits the files into data and index files. Data names
 * are sorted ignoring case, and each one is paired with its companion index, found by exact name
 * or else ignoring case, along with that index's stamp.
 */
#include "cardsearch/CardSources.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <thread>
#include <unordered_map>

#include "catalogue/CardFolder.h"
#include "catalogue/CatalogueLists.h"
#include "platform/FileSearch.h"
#include "platform/TextCodec.h"

namespace dl {
namespace {

// The name must be strictly longer than the ending, so a file named only ".vdd" is not taken.
bool endsWithIgnoringCase(const std::string& text, const std::string& ending) {
    return text.size() > ending.size() &&
           equalsIgnoreCase(std::string_view(text).substr(text.size() - ending.size()), ending);
}

// Strips the root and its slash; a root of "/" is used as the prefix as it stands, and a path
// outside the root comes back whole.
std::string relativeTo(const std::string& root, const std::string& path) {
    std::string prefix = root == "/" ? root : root + "/";
    return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
}

// The companion's name in the data file's case style (".VDD" -> ".VDX", ".vdd" -> ".vdx").
std::string companionName(const std::string& dataName, const std::string& extension) {
    // The data name must end with the extension, and the extension must be lower case. Each letter
    // is rewritten in the data file's own case: "A.Vdd" with ".vdx" gives "A.Vdx".
    std::string name = dataName.substr(0, dataName.size() - extension.size());
    for (size_t i = 0; i < extension.size(); ++i) {
        char own = dataName[dataName.size() - extension.size() + i];
        bool upper = own >= 'A' && own <= 'Z';
        name += upper ? char(extension[i] - 'a' + 'A') : extension[i];
    }
    return name;
}

// The index files of a folder with their stamps, found by their exact name or else
// ignoring case.
class IndexFiles {
  public:
    // emplace keeps the first entry when a name repeats.
    void add(FolderFile file) { exact_.emplace(file.name, stampOf(file)); }
    // The real name and stamp of the index called name.
    std::optional<std::pair<std::string, FileStamp>> find(const std::string& name) {
        if (auto found = exact_.find(name); found != exact_.end()) return *found;
        // The lower-case map is built on the first miss and never rebuilt, so every add must come
        // before any find. Names that differ only in case fold into one key, and which of them
        // wins depends on the hash map's order.
        if (lower_.empty())
            for (const auto& [known, stamp] : exact_)
                lower_.emplace(toLowerAscii(known), known);
        auto found = lower_.find(toLowerAscii(name));
        if (found == lower_.end()) return std::nullopt;
        return *exact_.find(found->second);
    }

  private:
    static FileStamp stampOf(const FolderFile& file) {
        // A file without status gets a default-constructed stamp.
        if (!file.status) return {};
        return {file.status->sizeBytes, file.status->modifiedNs};
    }
    std::unordered_map<std::string, FileStamp> exact_;
    std::unordered_map<std::string, std::string> lower_;
};

void addFolder(const std::string& root, const std::string& folder, const SourceFile& pattern,
               const std::string& dataExtension, const std::string& indexExtension,
               std::vector<ListedSource>& sources) {
    // A folder that cardFolder cannot resolve adds nothing.
    std::optional<std::string> real = cardFolder(root, folder);
    if (!real) return;
    auto isIndex = [&indexExtension](const std::string& name) {
        return !indexExtension.empty() && endsWithIgnoringCase(name, indexExtension);
    };
    std::vector<std::string> dataNames;
    IndexFiles indexFiles;
    for (FolderFile& file : regularFilesOf(*real, isIndex)) {
        if (endsWithIgnoringCase(file.name, dataExtension))
            dataNames.push_back(std::move(file.name));
        else if (isIndex(file.name))
            indexFiles.add(std::move(file));
    }
    sortPathsIgnoringCase(dataNames);
    std::string prefix = relativeTo(root, *real) + "/";
    for (const std::string& name : dataNames) {
        ListedSource listed;
        listed.file = pattern;
        listed.file.relativePath = prefix + name;
        // When no index is found, the expected companion name is still recorded as the index path,
        // and listed.index keeps its default.
        if (!indexExtension.empty()) {
            std::string wanted = companionName(name, indexExtension);
            auto index = indexFiles.find(wanted);
            listed.file.indexRelativePath = prefix + (index ? index->first : wanted);
            if (index) listed.index = index->second;
        }
        sources.push_back(std::move(listed));
    }
}

}  // namespace

std::vector<ListedSource> listCardSources(const std::string& root, int threads) {
    struct Folder {
        std::string name;
        SourceFile pattern;
        const char* dataExtension;
        const char* indexExtension;
    };
    std::vector<Folder> folders;
    // Event folders come before normal ones for each camera; channels are zero-based while folder
    // names are one-based, so channel 0 gives "ch1/event".
    for (int channel = 0; channel < 3; ++channel)
        for (bool event : {true, false})
            folders.push_back({"ch" + std::to_string(channel + 1) + (event ? "/event" : "/normal"),
                               {SourceKind::Video, channel, event, {}, {}},
                               ".vdd",
                               ".vdx"});
    for (bool event : {true, false})
        folders.push_back({event ? "audio/event" : "audio/normal",
                           {SourceKind::Audio, -1, event, {}, {}},
                           ".add",
                           ".adx"});
    folders.push_back({"log", {SourceKind::Log, -1, false, {}, {}}, ".log", ""});

    // Folders are listed side by side; most of the time goes to the file system.
    std::vector<std::vector<ListedSource>> listed(folders.size());
    // The shared counter hands each folder to exactly one thread, and each thread writes only
    // listed[i], so the slots need no lock.
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < folders.size();)
            addFolder(root, folders[i].name, folders[i].pattern, folders[i].dataExtension,
                      folders[i].indexExtension, listed[i]);
    };
    std::vector<std::thread> helpers;
    // threads is clamped to 1..8, and the calling thread is one of the workers, so threads = 1
    // starts no helper.
    for (int i = 1; i < std::clamp(threads, 1, 8); ++i)
        helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers)
        helper.join();
    // Concatenates in table order, whichever thread finished first.
    std::vector<ListedSource> sources;
    for (std::vector<ListedSource>& folder : listed)
        std::move(folder.begin(), folder.end(), std::back_inserter(sources));
    return sources;
}

}  // namespace dl

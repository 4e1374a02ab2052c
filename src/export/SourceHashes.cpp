/*
 * Builds and checks the list of card files an export came from, each paired with its SHA-256
 * digest. SourceHashes::of turns file paths into manifest entries: it hashes each path once,
 * caches the digest, and names each file by cardRelativePath. sourcesText writes the heading
 * followed by the entries. sourcesInFile finds that list again in an exported file's bytes, and
 * checkSources hashes the card's files to compare against it.
 */
#include "export/SourceHashes.h"

#include <algorithm>
#include <set>

#include "platform/FileSearch.h"
#include "platform/TextCodec.h"

namespace dl {

namespace {

bool isOneOf(const std::string& name, std::initializer_list<const char*> names) {
    // Folder names are compared without regard to case, but the returned path keeps them as they
    // are on the card.
    std::string lower = toLowerAscii(name);
    return std::any_of(names.begin(), names.end(), [&lower](const char* n) { return lower == n; });
}

bool isChannelOrAudio(const std::string& name) {
    return isOneOf(name, {"ch1", "ch2", "ch3", "audio"});
}

// XML files carry the list escaped; the recorder's names hold no such characters, but a
// backup folder's copy might.
std::string xmlUnescaped(std::string text) {
    static const std::pair<const char*, const char*> kEntities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    // The &amp; entity is replaced last, so "&amp;lt;" becomes "&lt;" and not "<". Each search
    // resumes past the replacement, so only one level of escaping is undone.
    for (const auto& [entity, plain] : kEntities)
        for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::string(entity).size(), plain);
    return text;
}

}  // namespace

std::string cardRelativePath(const std::string& path) {
    std::string name = fileNameOf(path);
    std::string folder = parentFolderOf(path);
    std::string kind = fileNameOf(folder);
    // A file only counts as a recorder file when its folder is log or memo, or when an event or
    // normal folder sits inside ch1, ch2, ch3 or audio. For example, "/card/CH1/event/X.vdd" gives
    // "CH1/event/X.vdd", while "/card/other/event/X.vdd" gives "X.vdd".
    if (isOneOf(kind, {"log", "memo"})) return kind + "/" + name;
    if (isOneOf(kind, {"event", "normal"})) {
        std::string top = fileNameOf(parentFolderOf(folder));
        if (isChannelOrAudio(top)) return top + "/" + kind + "/" + name;
    }
    return name;
}

std::vector<ManifestEntry> SourceHashes::of(const std::vector<std::string>& paths) {
    std::vector<ManifestEntry> entries;
    std::set<std::string> listed;
    for (const std::string& path : paths) {
        // Duplicate paths are dropped within one call, but the known_ cache carries over between
        // calls.
        if (!listed.insert(path).second) continue;
        auto known = known_.find(path);
        if (known == known_.end()) {
            std::optional<std::string> digest = sha256OfFile(path);
            // An unreadable file is left out and is not cached, so a later call tries to hash it
            // again.
            if (!digest) continue;
            known = known_.emplace(path, *digest).first;
        }
        entries.push_back({known->second, cardRelativePath(path)});
    }
    return entries;
}

std::vector<ManifestEntry> withoutFileNames(std::vector<ManifestEntry> entries) {
    for (ManifestEntry& entry : entries) {
        std::string name = fileNameOf(entry.relative);
        size_t dot = name.rfind('.');
        std::string folder = parentFolderOf(entry.relative);
        entry.relative = (folder.empty() ? "" : folder + "/") + "*" +
                         (dot == std::string::npos ? "" : name.substr(dot));
    }
    return entries;
}

std::string sourcesText(const std::vector<ManifestEntry>& entries) {
    if (entries.empty()) return {};
    return std::string(kSourcesHeading) + "\n" + manifestText(entries);
}

std::string sourcesTextOf(const std::vector<std::string>& paths) {
    SourceHashes hashes;
    return sourcesText(hashes.of(paths));
}

std::vector<ManifestEntry> sourcesInFile(const std::string& bytes) {
    // Only the first heading in the bytes is used, and the lines read start at the line after it.
    size_t at = bytes.find(kSourcesHeading);
    if (at == std::string::npos) return {};
    std::vector<ManifestEntry> entries;
    size_t line = bytes.find('\n', at);
    while (line != std::string::npos) {
        size_t end = bytes.find('\n', line + 1);
        if (end == std::string::npos) break;  // every listed line ends with a line feed
        std::vector<ManifestEntry> one = parseManifest(bytes.substr(line + 1, end - line - 1));
        // The list ends at the first line that does not parse as exactly one entry, such as a
        // closing tag or a blank line.
        if (one.size() != 1) break;
        one[0].relative = xmlUnescaped(one[0].relative);
        entries.push_back(one[0]);
        line = end;
    }
    return entries;
}

SourcesCheck checkSources(const std::string& exportedBytes, const std::string& cardFolder) {
    SourcesCheck check;
    std::vector<ManifestEntry> entries = sourcesInFile(exportedBytes);
    // found is true only when at least one entry was read; intact() therefore fails for a file
    // without a list.
    check.found = !entries.empty();
    for (const ManifestEntry& entry : entries) {
        std::optional<std::string> path = resolvePath(cardFolder, entry.relative, EntryKind::File);
        // A path that cannot be resolved and a file that cannot be read are both counted with no
        // digest.
        check.count(entry, path ? sha256OfFile(*path) : std::nullopt);
    }
    return check;
}

}  // namespace dl

/*
 * Finds the list row that shows a covering entry. Logs are looked up among the log paths and event
 * recordings among the event paths. Normal recordings are found among the normal paths and then
 * mapped through normalGroups to the row of their group. Paths match case-insensitively after
 * lexical normalisation, with a fallback to the entry number.
 */
#include "cardsearch/EntryRows.h"

#include <filesystem>

#include "formats/EntryName.h"
#include "platform/TextCodec.h"

namespace dl {
namespace {

std::string comparable(const std::string& path) {
    // Lower-casing and lexical normalisation make "A/./B.VDX" and "a/b.vdx" compare equal.
    return toLowerAscii(std::filesystem::path(path).lexically_normal().string());
}

bool endsWith(const std::string& text, const std::string& ending) {
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// The path's position in a list, else the position of a recording (not a marker) with the
// same entry number.
std::optional<size_t> positionOf(const std::vector<std::string>& paths,
                                 const CoveringEntry& entry) {
    std::string wanted = comparable(entry.path);
    for (size_t i = 0; i < paths.size(); ++i)
        if (comparable(paths[i]) == wanted) return i;
    // The fallback takes the first path with the same entry number that does not end in ".edx".
    for (size_t i = 0; i < paths.size(); ++i)
        if (GetEntryNumber(paths[i]) == entry.number && !endsWith(comparable(paths[i]), ".edx"))
            return i;
    return std::nullopt;
}

}  // namespace

std::optional<EntryRow> catalogueRowOf(const CatalogueLists& lists, const CoveringEntry& entry) {
    if (entry.kind == SourceKind::Log) {
        std::optional<size_t> at = positionOf(lists.logPaths, entry);
        if (!at) return std::nullopt;
        return EntryRow{CatalogueList::Log, int(*at)};
    }
    if (entry.event) {
        std::optional<size_t> at = positionOf(lists.eventPaths, entry);
        if (!at) return std::nullopt;
        return EntryRow{CatalogueList::Event, int(*at)};
    }
    std::optional<size_t> at = positionOf(lists.normalPaths, entry);
    // A normal entry's row is the group index stored at its path's position. A position beyond
    // normalGroups gives nullopt.
    if (!at || *at >= lists.normalGroups.size()) return std::nullopt;
    return EntryRow{CatalogueList::Normal, lists.normalGroups[*at]};
}

}  // namespace dl

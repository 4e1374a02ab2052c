/*
 * Turns sorted path lists into the row texts of the file list window's four tabs and answers
 * questions about an assembled CatalogueLists. Event, memo and log rows map one path to one row.
 * Normal rows come from grouping consecutive file spans; each row covers a run of files that
 * normalGroupFiles reads back by index. Header and detail texts come from the LanguageTable, with
 * built-in defaults.
 */
#include "catalogue/CatalogueLists.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "catalogue/EntryInfo.h"
#include "catalogue/LogDuration.h"
#include "formats/EntryName.h"
#include "platform/TextCodec.h"

namespace dl {

bool CatalogueLists::empty() const {
    return eventPaths.empty() && normalPaths.empty() && memoPaths.empty() && logPaths.empty();
}

CatalogueList CatalogueLists::firstShownList() const {
    if (!eventPaths.empty()) return CatalogueList::Event;
    if (!normalPaths.empty()) return CatalogueList::Normal;
    if (!memoPaths.empty()) return CatalogueList::Memo;
    if (!logPaths.empty()) return CatalogueList::Log;
    // When every list is empty, the event tab is still the one shown.
    return CatalogueList::Event;
}

std::vector<std::string> CatalogueLists::normalGroupFiles(size_t row) const {
    // An out-of-range row gives an empty list. firstFile and fileCount index into normalPaths as
    // normalRowsOf set them, so rows and paths must come from the same scan.
    if (row >= normalRows.size()) return {};
    const NormalGroupRow& group = normalRows[row];
    auto first = normalPaths.begin() + group.firstFile;
    return std::vector<std::string>(first, first + group.fileCount);
}

void sortPathsIgnoringCase(std::vector<std::string>& paths) {
    // Each path is paired with its lower-cased key, so the key is built once per path rather than
    // once per comparison.
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(paths.size());
    for (std::string& path : paths)
        keyed.emplace_back(toLowerAscii(path), std::move(path));
    // stable_sort keeps "A.log" before "a.log" when they arrived in that order, since both have
    // the key "a.log".
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // The paths were moved out into keyed, so each slot is refilled in sorted order.
    for (size_t i = 0; i < paths.size(); ++i)
        paths[i] = std::move(keyed[i].second);
}

ListHeaders listHeaders(CatalogueList tab, const LanguageTable& texts) {
    ListHeaders headers;
    headers.number = texts.text("GUI", "ListNo", "No.");
    switch (tab) {
        case CatalogueList::Event:
            headers.file = texts.text("GUI", "EventFile", "EVENT File");
            headers.detail = texts.text("GUI", "Type", "Type");
            break;
        case CatalogueList::Normal:
            headers.file = texts.text("GUI", "NormalFile", "NORMAL File");
            headers.detail = texts.text("GUI", "Duration", "Duration");
            break;
        case CatalogueList::Memo:
            headers.file = texts.text("GUI", "MemoFile", "MEMO File");
            headers.detail = texts.text("GUI", "Audio", "Audio");
            break;
        case CatalogueList::Log:
            headers.file = texts.text("GUI", "LogFile", "LOG File");
            headers.detail = texts.text("GUI", "Duration", "Duration");
            break;
    }
    return headers;
}

namespace {

CatalogueRow plainRow(const std::string& path, std::string detail) {
    // The number, time and detail columns, with the path kept for the hidden column.
    return {entryNumberText(GetEntryNumber(path)), GetEntryTimeText(path), std::move(detail), path};
}

}  // namespace

std::string groupDurationText(std::optional<int64_t> seconds, const LanguageTable& texts) {
    if (!seconds || *seconds < 0) return "";
    return lengthText(*seconds, durationUnits(texts));
}

std::vector<CatalogueRow> eventRowsOf(const std::vector<std::string>& paths,
                                      const LanguageTable& texts) {
    // The type names of the seven single-bit codes, looked up once.
    std::array<std::string, 33> names;
    // Names exist for code 0 and the single bits 1 to 32; the array has 33 slots so that 32 is a
    // valid index.
    for (int code : {0, 1, 2, 4, 8, 16, 32})
        names[size_t(code)] = GetEventTypeName(code, texts);
    std::vector<CatalogueRow> rows;
    rows.reserve(paths.size());
    for (const std::string& path : paths) {
        uint8_t code = GetEventCode(path);
        // Any other code gets an empty type text: 3 hits a slot that was never filled, and 64 lies
        // past the array.
        rows.push_back(plainRow(path, code < names.size() ? names[code] : std::string()));
    }
    return rows;
}

std::vector<CatalogueRow> memoRowsOf(const std::vector<std::string>& paths,
                                     const LanguageTable& texts) {
    // Every memo row shows the same fixed audio length, "5 Sec" with the default text.
    std::string audio = "5 " + texts.text("GUI", "Second", "Sec");
    std::vector<CatalogueRow> rows;
    rows.reserve(paths.size());
    for (const std::string& path : paths)
        rows.push_back(plainRow(path, audio));
    return rows;
}

std::vector<CatalogueRow> logRowsOf(const std::vector<std::string>& paths,
                                    const LanguageTable& texts) {
    // The units are looked up once and reused for every log's duration.
    const LogDurationTexts units = durationUnits(texts);
    std::vector<CatalogueRow> rows;
    rows.reserve(paths.size());
    for (const std::string& path : paths)
        rows.push_back(plainRow(path, logDurationText(path, units)));
    return rows;
}

std::vector<NormalGroupRow> normalRowsOf(const std::vector<NormalFileSpan>& spans,
                                         std::vector<int>& groups, const LanguageTable& texts) {
    // groups gets one group number per span, in span order; rows are cut wherever the number
    // changes.
    groups = GroupNormalFiles(spans);
    const LogDurationTexts units = durationUnits(texts);
    std::vector<NormalGroupRow> rows;
    size_t first = 0;
    while (first < spans.size()) {
        size_t end = first + 1;
        // A run ends at the first file whose group differs from the run's first file, so groups 0,
        // 0, 1 give a row of 2 files and a row of 1.
        while (end < spans.size() && groups[end] == groups[first])
            ++end;
        // Only this run's spans are copied, so the duration covers just this group's files.
        std::vector<NormalFileSpan> group(spans.begin() + long(first), spans.begin() + long(end));
        NormalGroupRow row;
        row.firstFile = int(first);
        row.fileCount = int(end - first);
        row.durationSeconds = groupDurationSeconds(group);
        const std::string& path = spans[first].path;
        char number[600];
        // The number column shows the first file's number text followed by the file count, such as
        // " [3]" for a run of three.
        std::snprintf(number, sizeof number, "%s [%d]",
                      entryNumberText(GetEntryNumber(path)).c_str(), row.fileCount);
        std::string detail;
        // A missing or negative duration leaves the detail column empty, as groupDurationText
        // does.
        if (row.durationSeconds && *row.durationSeconds >= 0)
            detail = lengthText(*row.durationSeconds, units);
        row.row = {number, GetEntryTimeText(path), detail, path};
        rows.push_back(std::move(row));
        // The next run starts where this one ended, so each span belongs to exactly one row.
        first = end;
    }
    return rows;
}

}  // namespace dl

#pragma once
// The four catalogue lists of the file list window and the texts of their rows. Paths are
// real paths; they are sorted by their lower-cased form.

#include <string>
#include <vector>

#include "app/LanguageTable.h"
#include "catalogue/CatalogueList.h"
#include "catalogue/NormalGrouping.h"

namespace dl {

// One row of a list view: the three visible columns and the hidden path column.
struct CatalogueRow {
    std::string number;
    std::string time;
    std::string detail;  // type, duration or audio
    std::string path;
};

// A normal row: its group of files (first file's index into the normal list and count)
// and the group's duration value (none when it cannot be told).
struct NormalGroupRow {
    CatalogueRow row;
    int firstFile = 0;
    int fileCount = 0;
    std::optional<int64_t> durationSeconds;
};

struct CatalogueLists {
    std::vector<std::string> eventPaths;
    std::vector<std::string> normalPaths;
    std::vector<std::string> memoPaths;
    std::vector<std::string> logPaths;

    std::vector<CatalogueRow> eventRows;
    std::vector<NormalGroupRow> normalRows;
    std::vector<int> normalGroups;  // group number of each normal path
    std::vector<CatalogueRow> memoRows;
    std::vector<CatalogueRow> logRows;

    bool empty() const;
    // The first non-empty list in the order event, normal, memo, log; event when all are empty.
    CatalogueList firstShownList() const;
    // The files of a normal row's group.
    std::vector<std::string> normalGroupFiles(size_t row) const;
};

// Sorts paths ascending, ignoring case (equal paths keep their order).
void sortPathsIgnoringCase(std::vector<std::string>& paths);

// The headers of the three visible columns of a view.
struct ListHeaders {
    std::string number, file, detail;
};
ListHeaders listHeaders(CatalogueList tab, const LanguageTable& texts);

// "N Min" / "N Sec" of a duration value in seconds; empty when negative or unknown.
std::string groupDurationText(std::optional<int64_t> seconds, const LanguageTable& texts);

// Row builders; each looks its texts up once per list.
std::vector<CatalogueRow> eventRowsOf(const std::vector<std::string>& paths,
                                      const LanguageTable& texts);
std::vector<CatalogueRow> memoRowsOf(const std::vector<std::string>& paths,
                                     const LanguageTable& texts);
std::vector<CatalogueRow> logRowsOf(const std::vector<std::string>& paths,
                                    const LanguageTable& texts);
// Groups the spans (in sorted order) into rows and fills groups with each file's group.
std::vector<NormalGroupRow> normalRowsOf(const std::vector<NormalFileSpan>& spans,
                                         std::vector<int>& groups, const LanguageTable& texts);

}  // namespace dl

/*
 * Walks a card folder in a fixed order (event recordings, normal recordings, memo stills, then
 * logs), checking each file and applying the damaged-file policy. It fills a CatalogueScanResult
 * with sorted path lists, their rows and the report of damaged files. One Pass carries the
 * progress position, the policy and the report through every step, so all checks in a scan add to
 * the same report and advance the same counter. Index times for grouping normal files come through
 * a reader that the constructor lets callers replace.
 */
#include "catalogue/CatalogueScanner.h"

#include "catalogue/CardFolder.h"
#include "catalogue/CatalogueFileChecks.h"
#include "formats/CInfoVdxFile.h"
#include "formats/EntryName.h"
#include "formats/RecorderTime.h"
#include "platform/FileProbe.h"
#include "platform/FileSearch.h"
#include "platform/TextCodec.h"

namespace dl {

struct CatalogueScanner::Pass {
    ScanProgress* progress = nullptr;
    int position = 0;
    DamagedFiles policy = DamagedFiles::Delete;
    DamagedFileReport* damaged = nullptr;

    void advance() {
        ++position;
        // Progress reporting is optional; the position still counts without it.
        if (progress) progress->setPosition(position);
    }
    FileCheckResult dataCheck(const std::string& path) {
        FileCheckResult check = dataFileCheck(path, policy);
        // Too-short files go into the shared report as soon as they are checked.
        check.report(path, *damaged);
        return check;
    }
};

namespace {

const char* const kChannelFolders[] = {"ch1", "ch2", "ch3"};

FolderListing listingOf(const std::string& root, const std::string& relative) {
    auto folder = cardFolder(root, relative);
    // A missing folder gives an empty listing, so counts and marker lists come out empty.
    return folder ? FolderListing(*folder) : FolderListing();
}

int countFiles(const std::string& root, const std::string& relative, const std::string& extension) {
    return int(listingOf(root, relative).filesWithExtension(extension).size());
}

// The key of a marker file: its title after the first comma, lower-cased.
std::string markerKey(const std::string& path) {
    std::string title = toLowerAscii(fileTitleOf(path));
    size_t comma = title.find(',');
    // "X,ABC.edx" gives "abc"; a title with no comma is used whole.
    return comma == std::string::npos ? title : title.substr(comma + 1);
}

bool anyPathContains(const std::vector<std::string>& lowerPaths, const std::string& key) {
    for (const std::string& path : lowerPaths)
        if (path.find(key) != std::string::npos) return true;
    return false;
}

}  // namespace

IndexRecordTimes readIndexRecordTimes(const std::string& dataPath) {
    CInfoVdxFile index;
    if (!index.Load(dataPath, 0) || index.frameCount() == 0) return {};
    // Millisecond times are cut to seconds by division; an index that cannot be loaded or holds no
    // frames leaves both values empty.
    return {TimeToMillis(index.GetFirstTime()) / 1000, TimeToMillis(index.GetLastTime()) / 1000};
}

std::vector<std::string> CatalogueScanner::channelRecordings(const std::string& channelFolder,
                                                             Pass& pass, bool counted) {
    FolderListing folder(channelFolder);
    std::vector<std::string> listed;
    for (const std::string& data : folder.filesWithExtension(".vdd")) {
        // Only ch1 advances progress, which matches the start total counted from ch1 folders
        // alone.
        if (counted) pass.advance();
        FileCheckResult check = pass.dataCheck(data);
        // The index path is worked out even when no such file exists, so the index check below
        // still runs; an unopenable index passes.
        std::string index = companionPath(folder, data, ".vdx");
        // A too-short data file is never listed, whatever happens to its index.
        if (check.outcome == FileCheck::TooShort) {
            // The index of a recording with no data goes with it; a kept one stays unnamed.
            if (check.deleted && deleteFile(index)) pass.damaged->deleted.push_back(index);
            continue;
        }
        // Unreadable data files are skipped without touching their index.
        if (check.outcome == FileCheck::Failed) continue;
        FileCheckResult indexCheck = indexFileCheck(index, pass.policy);
        indexCheck.report(index, *pass.damaged);
        // A too-short index, even one just deleted, still leaves the recording listed; only a
        // Failed index drops it.
        if (indexCheck.outcome != FileCheck::Failed) listed.push_back(data);
    }
    return listed;
}

std::vector<std::string> CatalogueScanner::recordingPass(const std::string& root,
                                                         const std::string& kind, Pass& pass) {
    std::vector<std::string> listed;
    for (const char* channel : kChannelFolders) {
        // Comparing the pointer with the first array entry marks ch1 as the counted channel.
        bool counted = channel == kChannelFolders[0];
        auto folder = cardFolder(root, std::string(channel) + "/" + kind);
        if (folder) listed = channelRecordings(*folder, pass, counted);
        // The first channel that lists any recording is used. ch2 and ch3 are read only when ch1
        // lists none, for instance when ch1 is missing or all its files were damaged.
        if (!listed.empty()) break;
    }
    return listed;
}

void CatalogueScanner::addMarkers(const std::string& root, std::vector<std::string>& events) {
    std::vector<std::string> lowerEvents;
    for (const std::string& path : events)
        lowerEvents.push_back(toLowerAscii(path));
    for (const char* channel : {"ch1/normal", "ch2/normal"}) {
        for (const std::string& marker : listingOf(root, channel).filesWithExtension(".edx")) {
            std::string key = markerKey(marker);
            // A marker is skipped when its key appears in any event path or in a marker added
            // before it.
            if (anyPathContains(lowerEvents, key)) continue;
            events.push_back(marker);
            // The added marker joins the search list, so a later marker with the same key, from
            // ch2 for example, is skipped.
            lowerEvents.push_back(toLowerAscii(marker));
        }
    }
}

std::vector<std::string> CatalogueScanner::checkedDataFiles(const std::string& folder,
                                                            const std::string& extension,
                                                            Pass& pass) {
    std::vector<std::string> listed;
    for (const std::string& path : FolderListing(folder).filesWithExtension(extension)) {
        pass.advance();
        // Only Passed files are listed; dataCheck has already put too-short ones in the report.
        if (pass.dataCheck(path).outcome == FileCheck::Passed) listed.push_back(path);
    }
    return listed;
}

std::vector<NormalFileSpan> CatalogueScanner::normalSpans(
    const std::vector<std::string>& paths) const {
    std::vector<NormalFileSpan> spans;
    spans.reserve(paths.size());
    for (const std::string& path : paths) {
        IndexRecordTimes times = indexTimes_(path);
        // A file whose size is zero or below is flagged for grouping; its record times come from
        // indexTimes_.
        spans.push_back({path, GetFileStartTime(path), times.firstSeconds, times.lastSeconds,
                         fileSize(path) <= 0});
    }
    return spans;
}

CatalogueScanResult CatalogueScanner::scan(const std::string& root, ScanProgress* progress,
                                           DamagedFiles damaged) {
    CatalogueScanResult result;
    // Pass writes into the report held by result, so damaged files end up in the returned result.
    Pass pass{progress, 0, damaged, &result.damaged};
    if (progress)
        progress->start(countFiles(root, "ch1/event", ".vdd") +
                        countFiles(root, "ch1/normal", ".vdd") + countFiles(root, "memo", ".jpg") +
                        countFiles(root, "log", ".log"));
    CatalogueLists& lists = result.lists;
    lists.eventPaths = recordingPass(root, "event", pass);
    // Markers are added before sorting, so they take their place among the event recordings.
    addMarkers(root, lists.eventPaths);
    sortPathsIgnoringCase(lists.eventPaths);
    lists.eventRows = eventRowsOf(lists.eventPaths, texts_);

    lists.normalPaths = recordingPass(root, "normal", pass);
    sortPathsIgnoringCase(lists.normalPaths);
    // Normal paths are sorted before grouping because groups are cut from consecutive spans.
    lists.normalRows = normalRowsOf(normalSpans(lists.normalPaths), lists.normalGroups, texts_);

    auto memo = cardFolder(root, "memo");
    // A missing memo or log folder leaves its list empty; the rows are still built and come out
    // empty.
    if (memo) lists.memoPaths = checkedDataFiles(*memo, ".jpg", pass);
    sortPathsIgnoringCase(lists.memoPaths);
    lists.memoRows = memoRowsOf(lists.memoPaths, texts_);

    auto log = cardFolder(root, "log");
    if (log) lists.logPaths = checkedDataFiles(*log, ".log", pass);
    sortPathsIgnoringCase(lists.logPaths);
    lists.logRows = logRowsOf(lists.logPaths, texts_);
    return result;
}

}  // namespace dl

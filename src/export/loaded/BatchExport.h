#pragma once
// Exports many entries of a card, one job per entry, in one format: each entry is loaded as
// the viewer loads it, checked, and written through the same workers as a single export.
// Each output is written under a hidden temporary name in the output folder and renamed
// into place when complete, so a run that stops (cancel, power cut) leaves no output that
// looks complete; a second run skips the outputs that exist and redoes the rest.
//
//   HeadlessCard card(app, cardFolder);
//   BatchExport batch(card, app, {.format = BatchFormat::Mp4, .outFolder = out});
//   std::vector<BatchResult> results = batch.run(entries, host);

#include <optional>
#include <string>
#include <vector>

#include "app/AppContext.h"
#include "catalogue/CatalogueList.h"
#include "export/Mp4Composition.h"
#include "platform/WorkerHost.h"

namespace dl {

class CDriveRecInfo;
class HeadlessCard;

enum class BatchFormat { Mp4, Avi, Stills, Gpx, Csv, Kml };

// "mp4", "avi", "stills", "gpx", "csv", "kml"; none for another name.
std::optional<BatchFormat> batchFormatNamed(const std::string& name);
const char* batchFormatName(BatchFormat format);

// A row of the event or normal list.
struct BatchEntry {
    CatalogueList list = CatalogueList::Event;
    int row = 0;
};

enum class BatchState { Written, Skipped, Failed, Cancelled };

struct BatchResult {
    BatchEntry entry;
    std::string output;  // the file (or, for AVI and stills, the folder) of the entry
    BatchState state = BatchState::Failed;
    std::string reason;  // why it failed
};

// "event_0004_2012-05-01_10-21-40.mp4": the list, the entry's number and the time of its
// key file's name; AVI files and stills go into a folder of that name ending in "-avi" or
// "-stills".
std::string batchOutputName(CatalogueList list, const std::string& keyPath, BatchFormat format);

// Why a loaded recording cannot be exported whole: a data file shorter than its index
// says (frames past its end); none when every frame lies inside its data file.
std::optional<std::string> recordingDamage(const CDriveRecInfo& drive);

// The host of a batch: the workers report each job's progress and end through the
// WorkerHost calls (finished() once per job that runs a worker) and poll its cancel flag.
class BatchHost : public WorkerHost {
  public:
    // Job index (0-based) of count begins, writing output.
    virtual void jobStarted(int index, int count, const std::string& output) = 0;
    virtual void jobFinished(const BatchResult& result) = 0;
};

struct BatchOptions {
    BatchFormat format = BatchFormat::Mp4;
    std::string outFolder;
    // Draws the MP4 overlay (needed for MP4).
    FrameComposer* composer = nullptr;
};

class BatchExport {
  public:
    BatchExport(HeadlessCard& card, AppContext& app, BatchOptions options);

    // Every row of a list, in list order.
    std::vector<BatchEntry> allEntries(CatalogueList list) const;
    // Runs one job per entry on the calling thread; after a cancel the remaining entries are
    // left out of the results.
    std::vector<BatchResult> run(const std::vector<BatchEntry>& entries, BatchHost& host);

  private:
    BatchResult runJob(const BatchEntry& entry, BatchHost& host);
    // Writes the loaded entry under staging; the worker's end code and failure reason.
    int writeEntry(const std::string& staging, const std::string& name, BatchHost& host,
                   std::string& reason);
    int writeText(const std::string& path, std::string& reason);
    std::string keyPathOf(const BatchEntry& entry) const;
    // The entry's output path; empty when the list has no such row.
    std::string entryOutput(const BatchEntry& entry) const;

    HeadlessCard& card_;
    AppContext& app_;
    BatchOptions options_;
};

}  // namespace dl

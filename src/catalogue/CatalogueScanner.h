#pragma once
// Builds the four catalogue lists from a card folder: checks every file (deleting those too
// short to hold a record, or leaving them when damaged files are kept), falls back to the CH2/CH3
// folders when CH1 holds no recording, adds the event marker files of the normal folders, sorts and
// groups.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/LanguageTable.h"
#include "catalogue/CatalogueFileChecks.h"
#include "catalogue/CatalogueLists.h"

namespace dl {

// First and last record times of a video index as local seconds (none when it holds none).
struct IndexRecordTimes {
    std::optional<int64_t> firstSeconds;
    std::optional<int64_t> lastSeconds;
};
using IndexTimesReader = std::function<IndexRecordTimes(const std::string& dataPath)>;

// Reads the times through the video index loader.
IndexRecordTimes readIndexRecordTimes(const std::string& dataPath);

// Progress of the counted passes: the total once, then the position after each file.
class ScanProgress {
  public:
    virtual ~ScanProgress() = default;
    virtual void start(int total) = 0;
    virtual void setPosition(int position) = 0;
};

struct CatalogueScanResult {
    CatalogueLists lists;
    DamagedFileReport damaged;  // files too short to hold a record, deleted or left
};

class CatalogueScanner {
  public:
    explicit CatalogueScanner(const LanguageTable& texts,
                              IndexTimesReader indexTimes = readIndexRecordTimes)
        : texts_(texts), indexTimes_(std::move(indexTimes)) {}

    CatalogueScanResult scan(const std::string& root, ScanProgress* progress = nullptr,
                             DamagedFiles damaged = DamagedFiles::Delete);

  private:
    struct Pass;
    std::vector<std::string> recordingPass(const std::string& root, const std::string& kind,
                                           Pass& pass);
    std::vector<std::string> channelRecordings(const std::string& channelFolder, Pass& pass,
                                               bool counted);
    void addMarkers(const std::string& root, std::vector<std::string>& events);
    std::vector<std::string> checkedDataFiles(const std::string& folder,
                                              const std::string& extension, Pass& pass);
    std::vector<NormalFileSpan> normalSpans(const std::vector<std::string>& paths) const;

    const LanguageTable& texts_;
    IndexTimesReader indexTimes_;
};

}  // namespace dl

#pragma once
// What an export or print command works on: a card opened as the viewer opens it and one
// row of its event, normal or log list loaded through the viewer's load flows (a drive, or
// a log with the preview files of its span).

#include <memory>
#include <string>

#include "cli/CardLoading.h"
#include "cli/CliArguments.h"
#include "cli/CliCommon.h"
#include "export/loaded/ExportInputs.h"
#include "export/loaded/LogPreviews.h"

namespace dl::cli {

// The card folder and the chosen row (-1 when a list is not chosen).
struct CardRowChoice {
    std::string card;
    int eventRow = -1;
    int normalRow = -1;
    int logRow = -1;
    int memoRow = -1;
};

// "1,3" as the camera bit set (1 front, 2 interior, 4 rear).
int parseCameraList(const std::string& text);

// Loads GPS/sensor logs as the viewer does; UserError naming a log that does not load.
std::vector<std::unique_ptr<CInfoLogFile>> loadLogFiles(const std::vector<std::string>& paths,
                                                        int mapType);

// Adds CARD and the exclusive --event/--normal (and --log, --memo) row options.
void addCardRowOptions(CLI::App& command, CardRowChoice& choice, bool withLog,
                       bool withMemo = false);
// Throws the parser's "required" error when no row was chosen (call from the callback).
void requireOneRow(const CardRowChoice& choice);

class CardContent {
  public:
    // Opens the card and loads the chosen row; UserError when either fails.
    CardContent(AppContext& app, const CardRowChoice& choice);

    // The loaded-list kind: 1 event, 2 normal, 3 memo, 4 log.
    LoadedKind loadedKind() const { return loadedKind_; }
    const std::string& cardRoot() const { return cardRoot_; }
    // The card's four lists.
    const CatalogueLists& lists() const { return loading_->lists(); }
    int carPulseType() const { return carPulseType_; }
    // The loaded drive (event and normal rows).
    CDriveRecInfo& drive() { return *drive_; }
    // The loaded log (log rows).
    const CInfoLogFile& log() const { return *loading_->flows().logs().front(); }
    // The loaded memo stills (memo rows).
    const std::vector<std::string>& memos() const { return loading_->flows().memos(); }
    // The export sources: the drive's, or the log previews' over the log span.
    ExportInputs exportInputs();
    // The span of the loaded content (play milliseconds).
    int64_t beginMs() const;
    int64_t endMs() const;
    // The time of text, which must lie within the loaded content; UserError otherwise.
    int64_t timeWithin(const std::string& text) const;
    // The viewer session's correction of the loaded content's times (--gps-time).
    const TimeCorrection& timeCorrection() const { return loading_->session().timeCorrection(); }
    // The recorder's zone measured on the log covering the loaded drive.
    RecorderZone recorderZone() { return loading_->session().recorderZone(); }
    // The recorder clock's offset from UTC measured on the covering log.
    std::optional<int64_t> gpsOffsetMs() { return loading_->session().coveringGpsOffsetMs(); }

  private:
    std::unique_ptr<CardLoading> loading_;
    CDriveRecInfo* drive_ = nullptr;  // the loaded drive; null for a log
    std::string cardRoot_;
    LoadedKind loadedKind_ = LoadedKind::None;
    int carPulseType_ = -1;
    LogPreviews previews_;
};

}  // namespace dl::cli

#pragma once
// What the device flows need from the rest of the viewer before they change recorded data
// on a card: closing what is loaded, the backup dialog, and the deletion of the card's
// recorded files (with its progress dialog).

#include <string>

namespace dl {

class RecordedDataService {
  public:
    virtual ~RecordedDataService() = default;
    // Stops playback and clears the catalogue lists, map and panes.
    virtual void closeLoaded() = 0;
    // Runs the backup of the card's recordings; true when it ran to its end.
    virtual bool backupRecordings(const std::string& cardFolder) = 0;
    // Deletes every recorded file of the card (config stays).
    virtual void deleteRecordedFiles(const std::string& cardFolder) = 0;
};

}  // namespace dl

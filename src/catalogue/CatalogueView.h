#pragma once
// What the catalogue shows besides its messages (those go through Prompts): the scan's
// progress window, the list views and the modal check dialogs. The window implements it
// with widgets; without a screen (the command line, tests) nothing is shown and the checks
// find nothing.

#include <string>

#include "catalogue/CatalogueLists.h"
#include "catalogue/CrashedFileCheck.h"

namespace dl {

class CatalogueView {
  public:
    virtual ~CatalogueView() = default;

    // Runs the crashed-file check dialog on the card modally; crashFound is set when a
    // crashed file was found and the check was not cancelled.
    virtual CrashCheckResult runCrashedFileCheck(const std::string& /*cardFolder*/,
                                                 DamagedFiles /*damaged*/) {
        return {};
    }
    // Runs the check-disk dialog on the card modally (the main window marks the check as
    // running meanwhile).
    virtual void runCheckDisk(const std::string& /*cardFolder*/) {}

    virtual void setWaitCursor(bool /*busy*/) {}
    // The scan's progress window: shown with a caption and a total, moved, then hidden.
    virtual void showScanProgress(const std::string& /*caption*/, int /*total*/) {}
    virtual void setScanProgressPos(int /*position*/) {}
    virtual void hideScanProgress(const std::string& /*nextCaption*/) {}
    // The four list views are refilled; shown is the tab to bring forward.
    virtual void showLists(const CatalogueLists& /*lists*/, CatalogueList /*shown*/) {}
    // The lists, the play-time display (back to the local time) and the G-sensor graph are
    // cleared.
    virtual void clearViews() {}
};

// What is loaded from the catalogue (drives and logs), kept by the viewer session: the one
// place that holds the current drive.
class LoadedContent {
  public:
    virtual ~LoadedContent() = default;
    virtual int driveCount() const = 0;
    virtual int currentDriveIndex() const = 0;
    // Positions a drive at its beginning and shows it (-1: no drive is current).
    virtual void selectDrive(int index) = 0;
    // Destroys every drive and log and clears the event markers.
    virtual void destroyAll() = 0;
};

}  // namespace dl

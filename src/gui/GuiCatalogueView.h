#pragma once
// The catalogue's screen in the viewer: the file list window's lists and progress window,
// and the modal check dialogs over the catalogue's workers.

#include "catalogue/CatalogueView.h"

namespace dl {

class CMainFrame;
class BlockDevices;

class GuiCatalogueView : public CatalogueView {
  public:
    GuiCatalogueView(CMainFrame& frame, const BlockDevices& devices)
        : frame_(frame), devices_(devices) {}

    CrashCheckResult runCrashedFileCheck(const std::string& cardFolder,
                                         DamagedFiles damaged) override;
    void runCheckDisk(const std::string& cardFolder) override;
    void setWaitCursor(bool busy) override;
    void showScanProgress(const std::string& caption, int total) override;
    void setScanProgressPos(int position) override;
    void hideScanProgress(const std::string& nextCaption) override;
    void showLists(const CatalogueLists& lists, CatalogueList shown) override;
    void clearViews() override;

  private:
    CMainFrame& frame_;
    const BlockDevices& devices_;
};

}  // namespace dl

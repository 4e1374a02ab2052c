#pragma once
// The catalogue's screen in the viewer: the folder chooser and message boxes of the main
// window, the file list window's lists and progress window, and the modal check dialogs
// over the catalogue's workers.

#include "catalogue/CatalogueUi.h"

namespace dl {

class CMainFrame;
class BlockDevices;

class GuiCatalogueUi : public CatalogueUi {
  public:
    GuiCatalogueUi(CMainFrame& frame, const BlockDevices& devices)
        : frame_(frame), devices_(devices) {}

    std::optional<std::string> chooseFolder(const std::string& title) override;
    void showMessage(const std::string& text) override;
    bool askOkCancel(const std::string& text) override;
    CrashCheckResult runCrashedFileCheck(const std::string& cardFolder,
                                         DamagedFiles damaged) override;
    void runCheckDisk(const std::string& cardFolder) override;
    void setWaitCursor(bool busy) override;
    void showScanProgress(const std::string& caption, int total) override;
    void setScanProgressPos(int position) override;
    void hideScanProgress(const std::string& nextCaption) override;
    void showLists(const CatalogueLists& lists, CatalogueTab shown) override;
    void clearViews() override;

  private:
    CMainFrame& frame_;
    const BlockDevices& devices_;
};

}  // namespace dl

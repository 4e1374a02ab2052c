#pragma once
// The load flows' screen in the viewer: the loading dialog with its progress and Cancel,
// and the file list window's progress window.

#include "playback/LoadFlows.h"

namespace dl {

class CMainFrame;

class GuiLoadingUi : public LoadingUi {
  public:
    explicit GuiLoadingUi(CMainFrame& frame) : frame_(frame) {}

    // The dialog is shown for every mode so that Cancel is always at hand.
    LoadResult runLoading(EntryLoading& dialog) override;
    void showListProgress(const std::string& caption, int total) override;
    void setListProgressPos(int position) override;
    void hideListProgress() override;
    void clearLogChecks() override;

  private:
    CMainFrame& frame_;
};

}  // namespace dl

/*
 * Shows the load flows in the main frame. runLoading wraps an EntryLoading in a progress dialog
 * whose Cancel calls back into the loading, and it returns the loading's result. The list progress
 * calls go to the file list window.
 */
#include "gui/GuiLoadingUi.h"

#include "control/CDlgWorkerProgress.h"
#include "control/CWndSearch.h"
#include "gui/CMainBackPanel.h"
#include "gui/CMainFrame.h"

namespace dl {

LoadResult GuiLoadingUi::runLoading(EntryLoading& dialog) {
    const LanguageTable& texts = frame_.context().texts;
    CDlgWorkerProgress view(QString::fromStdString(dialog.caption(texts)),
                            QString::fromStdString(EntryLoading::cancelText(texts)), &frame_);
    view.setObjectName("loadingDialog");
    // Cancel is forwarded to the loading, which decides when to stop.
    view.setCancelAction([&dialog] { dialog.cancel(); });
    view.runStarted([&dialog](WorkerHost& host) { dialog.start(host); });
    // Read only after runStarted has returned.
    return dialog.result();
}

void GuiLoadingUi::showListProgress(const std::string& caption, int total) {
    frame_.panel()->fileList()->showProgress(QString::fromStdString(caption), total);
}

void GuiLoadingUi::setListProgressPos(int position) {
    frame_.panel()->fileList()->setProgressPos(position);
}

void GuiLoadingUi::hideListProgress() {
    frame_.panel()->fileList()->hideProgress();
}

void GuiLoadingUi::clearLogChecks() {
    frame_.panel()->fileList()->clearChecks(FileListKind::Log);
}

}  // namespace dl

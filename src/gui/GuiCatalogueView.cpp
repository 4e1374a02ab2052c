/*
 * Shows the catalogue through the main frame. Scan progress goes to the file list window's
 * progress display, and showLists fills that window's four lists. The crash check and the
 * check-disk dialog run the catalogue's workers as modal dialogs owned by the frame. Results leave
 * the worker lambdas through reference captures.
 */
#include "gui/GuiCatalogueView.h"

#include <QApplication>

#include "catalogue/CrashedFileCheck.h"
#include "control/CDlgWorkerProgress.h"
#include "control/CWndSearch.h"
#include "control/device/DeviceDialogs.h"
#include "gui/CMainBackPanel.h"
#include "gui/CMainFrame.h"

namespace dl {

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Keeps the rows' order and copies each one's number, time, detail and path into the list window's
// row type.
std::vector<FileListRow> fileListRows(const std::vector<CatalogueRow>& rows) {
    std::vector<FileListRow> shown;
    shown.reserve(rows.size());
    for (const CatalogueRow& row : rows)
        shown.push_back({row.number, row.time, row.detail, row.path});
    return shown;
}

}  // namespace

CrashCheckResult GuiCatalogueView::runCrashedFileCheck(const std::string& cardFolder,
                                                       DamagedFiles damaged) {
    const LanguageTable& texts = frame_.context().texts;
    CDlgWorkerProgress dialog(qs(texts.text("GUI", "CheckFileValid", "Check file validation")),
                              qs(texts.text("GUI", "Cancel", "Cancel")), &frame_);
    dialog.setObjectName("crashCheckDialog");
    // The check's status texts are whole captions ("Check file validation - Audio").
    dialog.setCaptionForStatus([](const QString& status) { return status; });
    // Stays default-constructed unless the worker lambda assigns the check's result.
    CrashCheckResult result;
    dialog.run(
        [&](WorkerHost& host) { result = CrashedFileCheck(texts, cardFolder, damaged).run(host); });
    return result;
}

void GuiCatalogueView::runCheckDisk(const std::string& cardFolder) {
    // The frame is flagged as running check disk for the whole time the modal dialog is up, and
    // the flag is cleared after it returns.
    frame_.setCheckDiskRunning(1);
    runCheckDiskDialog(&frame_, frame_.context(), frame_.prompts(), cardFolder);
    frame_.setCheckDiskRunning(0);
}

void GuiCatalogueView::setWaitCursor(bool busy) {
    // Qt keeps a stack of override cursors, so each call with true needs a matching call with
    // false.
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void GuiCatalogueView::showScanProgress(const std::string& caption, int total) {
    frame_.panel()->fileList()->showProgress(qs(caption), total);
}

void GuiCatalogueView::setScanProgressPos(int position) {
    frame_.panel()->fileList()->setProgressPos(position);
}

// The next caption is ignored; the progress display is only hidden.
void GuiCatalogueView::hideScanProgress(const std::string&) {
    frame_.panel()->fileList()->hideProgress();
}

void GuiCatalogueView::showLists(const CatalogueLists& lists, CatalogueList shown) {
    CWndSearch* window = frame_.panel()->fileList();
    // Normal recordings come in groups, and only each group's row is listed, so the Normal list
    // has one line per group.
    std::vector<CatalogueRow> normalRows;
    for (const auto& group : lists.normalRows)
        normalRows.push_back(group.row);
    window->setRows(FileListKind::Event, fileListRows(lists.eventRows));
    window->setRows(FileListKind::Normal, fileListRows(normalRows));
    window->setRows(FileListKind::Memo, fileListRows(lists.memoRows));
    window->setRows(FileListKind::Log, fileListRows(lists.logRows));
    // Brought to the front only after all four lists have been replaced.
    window->showList(shown);
}

void GuiCatalogueView::clearViews() {
    frame_.clearViews();
}

}  // namespace dl

/*
 * Shows a print preview for loaded frames, logs or memos, and prints it. runPrintCommand checks
 * that something is loaded and runs the still dialog in print mode. It then fills a PrintContent
 * for the page kind and opens CDlgPrintPreview. The dialog owns that content and a
 * PrintPreviewModel, which holds the page position, layout, title and comment. The SheetPainter
 * reads both, painting into the dialog for the preview and onto sheets for the printer or a PDF.
 * Buttons change the model and then call showPage, which updates the page label and asks for a
 * repaint.
 */
#include "control/export/CDlgPrintPreview.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

#include "control/export/CDlgSaveJpeg.h"
#include "control/export/ExportSubject.h"
#include "control/export/PrinterOutput.h"
#include "export/loaded/PrintFrames.h"
#include "print/SheetOutput.h"

namespace dl {

namespace {

// Preview page height in pixels; the width follows from the sheet's aspect ratio.
constexpr int kPreviewHeight = 560;

// Makes a translated push button whose object name is its text key, so each button can be found by
// key.
QPushButton* button(QWidget* parent, const LanguageTable& texts, const char* key,
                    const char* defaultText) {
    auto* result = new QPushButton(guiText(texts, key, defaultText), parent);
    result->setObjectName(key);
    return result;
}

}  // namespace

CDlgPrintPreview::CDlgPrintPreview(QWidget* parent, AppContext& app, PrintContent content,
                                   Prompts& prompts)
    : QDialog(parent),
      app_(app),
      content_(std::move(content)),
      model_(content_.pageKind, int(content_.frames.size())),
      painter_(content_, model_, app.texts),
      prompts_(prompts) {
    const LanguageTable& texts = app.texts;
    setWindowTitle(guiText(texts, "PrintPreview", "Print Preview"));
    layoutChoice_ = new QComboBox(this);
    layoutChoice_->setObjectName("layout");
    // The item data is the number of frames per page that setLayoutChoice passes to the model.
    layoutChoice_->addItem(guiText(texts, "1FrameView", "1x1"), 1);
    layoutChoice_->addItem(guiText(texts, "4FrameView", "2x2"), 4);
    pageLabel_ = new QLabel(this);
    QPushButton* print = button(this, texts, "Print", "Print");
    QPushButton* setup = button(this, texts, "Setup", "Setup");
    QPushButton* previous = button(this, texts, "Previous", "Previous");
    QPushButton* next = button(this, texts, "Next", "Next");
    QPushButton* title = button(this, texts, "PrintTitle", "Print Title");
    QPushButton* close = button(this, texts, "Close", "Close");
    auto* buttons = new QHBoxLayout;
    for (QWidget* widget :
         std::initializer_list<QWidget*>{print, setup, previous, next, layoutChoice_, title, close})
        buttons->addWidget(widget);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(pageLabel_);
    layout->addStretch();
    // Sized so the page keeps the sheet's aspect ratio at 560 px high, with room for the buttons
    // and page label above it.
    setMinimumSize(kPreviewHeight * SheetPainter::kPageWidth / SheetPainter::kPageHeight + 40,
                   kPreviewHeight + 90);
    // The page is redrawn only when the model reports that it moved; at the first or last page
    // nothing changes.
    connect(previous, &QPushButton::clicked, this, [this] {
        if (model_.previous()) showPage();
    });
    connect(next, &QPushButton::clicked, this, [this] {
        if (model_.next()) showPage();
    });
    // Connected only after the items were added, so the index change caused by the first addItem
    // does not call setLayoutChoice while the dialog is still being built.
    connect(layoutChoice_, &QComboBox::currentIndexChanged, this,
            [this] { setLayoutChoice(layoutChoice_->currentData().toInt()); });
    connect(title, &QPushButton::clicked, this, &CDlgPrintPreview::editTitle);
    connect(setup, &QPushButton::clicked, this, &CDlgPrintPreview::setUpPrinter);
    connect(print, &QPushButton::clicked, this, [this] { this->print(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Sets the page label and schedules the first paint before the dialog is shown.
    showPage();
}

void CDlgPrintPreview::setLayoutChoice(int framesPerPage) {
    model_.setFramesPerPage(framesPerPage);
    showPage();
}

void CDlgPrintPreview::setTitle(const std::string& title, const std::string& comment) {
    model_.title = title;
    model_.comment = comment;
    update();
}

void CDlgPrintPreview::showPage() {
    pageLabel_->setText(qText(pageNumberText(model_.currentPage(), model_.pageCount())));
    update();
}

QRect CDlgPrintPreview::previewRect() const {
    int width = kPreviewHeight * SheetPainter::kPageWidth / SheetPainter::kPageHeight;
    // Centred horizontally; the top at 70 px leaves room for the button row and the page label.
    return QRect((this->width() - width) / 2, 70, width, kPreviewHeight);
}

void CDlgPrintPreview::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    // The white fill gives the page its paper background, since the painter draws into the same
    // rectangle.
    painter.fillRect(previewRect(), Qt::white);
    painter_.paintPage(painter, model_.currentPage(), previewRect());
}

void CDlgPrintPreview::editTitle() {
    bool ok = false;
    QString title = QInputDialog::getText(this, guiText(app_.texts, "PrintTitle", "Print Title"),
                                          guiText(app_.texts, "PrintTitle", "Title"),
                                          QLineEdit::Normal, qText(model_.title), &ok);
    // Cancelling either question leaves both title and comment as they were; the comment question
    // starts from the current comment.
    if (!ok) return;
    QString comment = QInputDialog::getText(this, guiText(app_.texts, "PrintTitle", "Print Title"),
                                            guiText(app_.texts, "Comment", "Comment"),
                                            QLineEdit::Normal, qText(model_.comment), &ok);
    if (ok) setTitle(title.toStdString(), comment.toStdString());
}

void CDlgPrintPreview::setUpPrinter() {
    QPageSetupDialog setup(&printer_, this);
    if (setup.exec() != QDialog::Accepted) return;
    // The orientation chosen in the set-up dialog is checked. When it is refused, the printer goes
    // back to portrait and the user is warned.
    StartCheck check =
        pageOrientationCheck(printer_.pageLayout().orientation() == QPageLayout::Landscape);
    if (check.result == StartCheck::kGo) return;
    printer_.setPageOrientation(QPageLayout::Portrait);
    prompts_.tell(Tone::Warning, printCaption(), check.message);
}

bool CDlgPrintPreview::print() {
    QStringList counts;
    // Offers "1" to "N" with the last item, all pages, preselected; the list is not editable, so
    // the answer always converts to a page number.
    for (int page = 1; page <= model_.pageCount(); ++page)
        counts << QString::number(page);
    bool ok = false;
    QString chosen = QInputDialog::getItem(this, guiText(app_.texts, "Print", "Print"),
                                           qText(printPageQuestion(model_.pageCount(), app_.texts)),
                                           counts, counts.size() - 1, false, &ok);
    if (!ok) return false;
    return printPages(chosen.toInt());
}

bool CDlgPrintPreview::printPages(int pages, const std::string& pdfPath) {
    // With 3 pages, a request for 0 prints 1 page and one for 99 prints 3.
    pages = std::clamp(pages, 1, model_.pageCount());
    std::string document =
        printDocumentTitle(painter_.content().pageKind, painter_.content().entryPath, app_.texts);
    std::string target = pdfPath;
    // Only a PDF path from the caller, or a machine with no printers at all, leads to a PDF; the
    // user is then asked for a file, with print.pdf in the JPEG folder as the default.
    if (target.empty() && QPrinterInfo::availablePrinterNames().isEmpty()) {
        auto chosen = prompts_.chooseFile(FileChoice::Save, TextRef{"GUI", "Print", "Print"},
                                          app_.settings.jpegFolder + "/print.pdf", "PDF (*.pdf)");
        if (!chosen) return false;
        target = *chosen;
    }
    // Printing runs on this thread with a host that never reports progress, so the wait cursor
    // stays up until it returns.
    NullWorkerHost host;
    FileError error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int code = target.empty()
                   ? printSheetsToPrinter(printer_, document, painter_, pages, host, &error)
                   : printSheetsToPdf(target, document, painter_, pages, host, &error);
    QApplication::restoreOverrideCursor();
    const TextRef result = printResultMessage(code == kExportDone);
    prompts_.tell(
        code == kExportDone ? Tone::Information : Tone::Error, printCaption(),
        PromptText::formatted(result.key, messageWithError(result.in(app_.texts), error)));
    // The saved line is reported only for a PDF written successfully, not for paper.
    if (code == kExportDone && !target.empty())
        prompts_.report(savedLine(app_.texts, "PDF", target));
    return code == kExportDone;
}

bool runPrintCommand(QWidget* parent, AppContext& app, Prompts& prompts,
                     const ExportSubject& subject) {
    // Something counts as loaded when there is a drive, or the page kind is log or memo and that
    // list is not empty.
    bool loaded = subject.hasDrive() ||
                  (subject.loadedKind == kPrintLog && !subject.logs.empty()) ||
                  (subject.loadedKind == kPrintMemo && !subject.memos.empty());
    StartCheck check = printCommandCheck(loaded);
    if (check.result != StartCheck::kGo) {
        prompts.tell(Tone::Warning, printCaption(), check.message);
        return false;
    }
    // Every print starts with the "Print Images" step; memos and logs print what is loaded.
    CDlgSaveJpeg choose(parent, app, subject, true, prompts);
    // The still dialog comes first for every page kind; cancelling it prints nothing.
    if (choose.exec() != QDialog::Accepted) return false;
    PrintContent content;
    content.pageKind = subject.loadedKind;
    content.carPulseType = subject.carPulseType;
    content.zoomLevel = subject.graphZoomLevel;
    content.gpsOffsetMs = subject.gpsOffsetMs;
    content.printTimeMs = currentLocalMillis();
    content.timeCorrection = subject.timeCorrection;
    content.format = app.settings.display;
    // The entry path shown on the sheets comes from the drive first, then the first log, then the
    // first memo.
    if (subject.hasDrive())
        content.entryPath = subject.drive->chosenPath();
    else if (subject.loadedKind == kPrintLog && !subject.logs.empty())
        content.entryPath = subject.logs.front()->path();
    else if (subject.loadedKind == kPrintMemo && !subject.memos.empty())
        content.entryPath = subject.memos.front();
    if (subject.loadedKind == kPrintMemo) {
        FileError unusable;
        // When no memo gives a frame, the error from the unusable memos is shown and the preview
        // is not opened.
        content.frames = memoPrintFrames(subject.memos, &unusable);
        if (content.frames.empty()) {
            const TextRef failed = printResultMessage(false);
            prompts.tell(Tone::Error, printCaption(),
                         PromptText::formatted(failed.key,
                                               messageWithError(failed.in(app.texts), unusable)));
            return false;
        }
        content.sources = printSources(content.frames);
    } else if (subject.loadedKind == kPrintLog) {
        std::vector<std::string> logPaths;
        for (const CInfoLogFile* log : subject.logs) {
            // Records of all logs are joined in the order the logs were loaded.
            content.log.insert(content.log.end(), log->records().begin(), log->records().end());
            logPaths.push_back(log->path());
        }
        content.sources = printSources({}, logPaths);
        // The report's times are the first log's, corrected by its own clock error.
        if (!subject.logs.empty())
            content.timeCorrection =
                correctionOfLog(*subject.logs.front(), subject.timeCorrection.wanted);
    } else {
        StillSelection selection = choose.selection();
        ExportInputs inputs = subject.inputs();
        // Mode 0 prints only the frame at the play position. Other modes take moments over the
        // chosen seconds at the chosen rate from the start time.
        std::vector<int64_t> moments =
            selection.mode == 0
                ? std::vector<int64_t>{subject.playTimeMs}
                : selectionMoments(selection.startMs, selection.seconds, selection.rate);
        content.frames = collectPrintFrames(inputs, selection.cameraBits, moments);
        content.sources = printSources(content.frames);
    }
    CDlgPrintPreview preview(parent, app, std::move(content), prompts);
    return preview.exec() == QDialog::Accepted;
}

}  // namespace dl

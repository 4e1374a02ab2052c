/*
 * Exports a stretch of the loaded recording as AVI files or as a single MP4, off the UI thread.
 * buildLayout fills the form from the subject and settings. start validates it, then builds an AVI
 * or MP4 worker that the dialog owns and runs it through DialogWorker. exportEnded gets the end
 * code and reports the result, taking the error from whichever format was started, as recorded in
 * lastWasMp4_. setIdle enables the form and Cancel in turn, and also refreshes options that depend
 * on other choices, so toggles call it to stay consistent.
 */
#include "control/export/CDlgSaveAVI.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

#include "export/AviExportDialogModel.h"
#include "platform/FileSearch.h"

namespace dl {

CDlgSaveAVI::CDlgSaveAVI(QWidget* parent, AppContext& app, const ExportSubject& subject,
                         Prompts& prompts)
    : QDialog(parent), app_(app), subject_(subject), prompts_(prompts), inputs_(subject.inputs()) {
    setWindowTitle(guiText(app.texts, "SaveAVI", "Save as AVI"));
    buildLayout();
    worker_.showProgressIn(progress_, status_);
    connect(&worker_, &DialogWorker::done, this, &CDlgSaveAVI::exportEnded);
    connect(startButton_, &QPushButton::clicked, this, [this] { start(); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { cancel(); });
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
    // Sets the enabled state of every widget, including the options that depend on format and
    // redaction choices.
    setIdle(true);
}

void CDlgSaveAVI::buildLayout() {
    const LanguageTable& texts = app_.texts;
    folder_ = makeFolderRow(this, app_.settings.aviFolder, texts, prompts_);
    // The export starts at the play position when it is past zero, otherwise at the beginning of
    // the recording.
    int64_t fromMs = subject_.playTimeMs > 0 ? subject_.playTimeMs : subject_.beginMs();
    name_ = new QLineEdit(proposedName(false), this);
    name_->setObjectName("name");
    cameras_ = makeCameraBoxes(this, texts,
                               {inputs_.hasCamera(0), inputs_.hasCamera(1), inputs_.hasCamera(2)});
    from_ = makeTimeEdit(this, fromMs, "from");
    to_ = makeTimeEdit(this, subject_.endMs(), "to");
    rate_ = new QComboBox(this);
    rate_->setObjectName("rate");
    for (int rate : AviExportDialogModel::rateItems(inputs_.largestFrameRate()))
        rate_->addItem(QString::number(rate), rate);
    // Preselects the last rate item, whose list depends on the largest frame rate of the inputs.
    rate_->setCurrentIndex(rate_->count() - 1);
    quality_ = new QComboBox(this);
    quality_->setObjectName("quality");
    for (const std::string& item : AviExportDialogModel::qualityItems())
        quality_->addItem(qText(item));
    quality_->setCurrentIndex(AviExportDialogModel::kInitialQualityItem);
    format_ = new QComboBox(this);
    format_->setObjectName("format");
    format_->addItems({"AVI", "MP4"});
    layout_ = new QComboBox(this);
    layout_->setObjectName("layout");
    layout_->addItem(guiText(texts, "SideBySide", "Side by side"));
    layout_->addItem(guiText(texts, "FourFrameView", "2x2"));
    layout_->addItem(guiText(texts, "FourFrameViewShown", "2x2 as arranged in the window"));
    // Reruns setIdle only so the camera layout box follows the format: it is enabled only for MP4.
    connect(format_, &QComboBox::currentIndexChanged, this, [this] { setIdle(true); });
    const size_t marked = subject_.redactTracks.tracks.size();
    redact_ = new QCheckBox(
        guiText(texts, "HideRegions", "Hide the marked regions") + QString(" (%1)").arg(marked),
        this);
    redact_->setObjectName("redact");
    // Redaction is ticked by default only when tracks are marked; the count is shown in the label.
    redact_->setChecked(marked > 0);
    redactStyle_ = makeRedactStyleBox(this, texts, app_.settings);
    // Refreshes setIdle so the style box is usable only while redaction is ticked.
    connect(redact_, &QCheckBox::toggled, this, [this] { setIdle(true); });
    hidePositionAndTime_ = makeHidePositionAndTimeBox(this, texts);
    // The proposed name follows the choice; a name the user typed stays.
    connect(hidePositionAndTime_, &QCheckBox::toggled, this, [this](bool hide) {
        // When ticking, the text is compared with the dated name for the unticked state; if it
        // still matches, it becomes the timeless name. Any other text is kept.
        if (name_->text() == proposedName(!hide)) name_->setText(proposedName(hide));
    });
    progress_ = new QProgressBar(this);
    status_ = new QLabel(this);
    startButton_ = new QPushButton(guiText(texts, "Start", "Start"), this);
    cancelButton_ = new QPushButton(guiText(texts, "Cancel", "Cancel"), this);
    closeButton_ = new QPushButton(guiText(texts, "Close", "Close"), this);

    auto* form = new QFormLayout;
    form->addRow(guiText(texts, "AVIFolder", "AVI File Folder"), folder_.row);
    form->addRow(guiText(texts, "AVIName", "AVI File Name"), name_);
    auto* cameraRow = new QHBoxLayout;
    for (QCheckBox* box : cameras_)
        cameraRow->addWidget(box);
    form->addRow(cameraRow);
    form->addRow(guiText(texts, "From", "From"), from_);
    form->addRow(guiText(texts, "To", "To"), to_);
    form->addRow(guiText(texts, "Fps", "FPS"), rate_);
    form->addRow(guiText(texts, "ImgQuality", "Quality"), quality_);
    form->addRow(guiText(texts, "FileFormat", "Format"), format_);
    form->addRow(guiText(texts, "CameraLayout", "Cameras"), layout_);
    auto* redactRow = new QHBoxLayout;
    redactRow->addWidget(redact_);
    redactRow->addWidget(redactStyle_);
    form->addRow(redactRow);
    form->addRow(hidePositionAndTime_);
    layOutExportDialog(this, form, progress_, status_, {startButton_, cancelButton_, closeButton_});
}

bool CDlgSaveAVI::start() {
    // This guard also keeps a running worker from being replaced below.
    if (worker_.running()) return false;
    const TextRef caption = AviExportDialogModel::messageCaption();
    int64_t startMs = timeMsOf(from_);
    int64_t endMs = timeMsOf(to_) + 999;
    AviExportValues values{folder_.edit->text().toStdString(), name_->text().toStdString(),
                           cameraBitsOf(cameras_), int((endMs - startMs) / 1000)};
    StartCheck check = AviExportDialogModel::validateStart(values);
    if (check.result != StartCheck::kGo) {
        prompts_.tell(Tone::Warning, caption, check.message);
        return false;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, a depth of 24 is assumed for the display warning.
    if (auto warning = AviExportDialogModel::displayWarning(screen ? screen->depth() : 24))
        prompts_.tell(Tone::Warning, caption, *warning);
    if (mp4Chosen()) {
        startMp4(values, startMs, endMs);
        return true;
    }
    // Recorded so exportEnded picks the AVI message and asks aviWorker_ for its error.
    lastWasMp4_ = false;
    // The dialog owns the worker, and the lambda holds only a raw pointer. It stays valid until
    // the next start, which the running check above keeps from happening mid-run.
    aviWorker_ = std::make_unique<AviExportWorker>(
        AviExportRequest{.folder = values.folder,
                         .baseName = values.baseName,
                         .cameraBits = values.cameraBits,
                         .startMs = startMs,
                         .endMs = endMs,
                         .rate = rate_->currentData().toInt(),
                         .quality = AviExportDialogModel::qualityOfItem(quality_->currentIndex()),
                         .sourceFiles = aviSourceFiles(inputs_, values.cameraBits, startMs, endMs),
                         .timeCorrection = subject_.timeCorrection,
                         .redactTracks = chosenTracks(),
                         .redactStyle = chosenStyle(),
                         .hidePositionAndTime = hidePositionAndTime_->isChecked()},
        inputs_.aviCameras(), inputs_.audio(), AviExportTexts::fromTable(app_.texts));
    setIdle(false);
    AviExportWorker* worker = aviWorker_.get();
    worker_.start([worker](WorkerHost& host) { return worker->run(host); });
    return true;
}

RedactTracks CDlgSaveAVI::chosenTracks() const {
    // Unticked means an empty track set, so nothing is hidden.
    return redact_->isChecked() ? subject_.redactTracks : RedactTracks{};
}

RedactStyle CDlgSaveAVI::chosenStyle() const {
    return redactStyleOf(redactStyle_);
}

QString CDlgSaveAVI::proposedName(bool hidePositionAndTime) const {
    if (hidePositionAndTime) return AviExportDialogModel::kTimelessBaseName;
    int64_t fromMs = subject_.playTimeMs > 0 ? subject_.playTimeMs : subject_.beginMs();
    // When the local time cannot be converted, the name is built from a zero-initialised
    // SYSTEMTIME.
    return qText(AviExportDialogModel::defaultBaseName(
        systemTimeFromLocalMillis(fromMs).value_or(SYSTEMTIME{})));
}

bool CDlgSaveAVI::mp4Chosen() const {
    return format_->currentIndex() == kMp4;
}

// One file with every ticked camera: "folder/base.mp4".
void CDlgSaveAVI::startMp4(const AviExportValues& values, int64_t startMs, int64_t endMs) {
    // Set before anything else so that the end message and error come from the MP4 worker.
    lastWasMp4_ = true;
    int quality = AviExportDialogModel::qualityOfItem(quality_->currentIndex());
    // The composer is a member because the worker keeps a reference to it for the whole run.
    composer_ = std::make_unique<OverlayComposer>(app_.texts);
    composer_->setDisplayFormat(app_.settings.display);
    composer_->setGaugesShown(app_.settings.gauges);
    // Side by side gives a row; both 2x2 items give a grid. Only the "as arranged" item uses the
    // window's camera grid, the other uses a default CameraGrid.
    mp4Worker_ = std::make_unique<Mp4ExportWorker>(
        Mp4ExportRequest{
            .path = joinPath(values.folder, values.baseName + ".mp4"),
            .cameraBits = values.cameraBits,
            .startMs = startMs,
            .endMs = endMs,
            .layout = layout_->currentIndex() == kSideBySide ? Mp4Layout::Row : Mp4Layout::Grid,
            .grid =
                layout_->currentIndex() == kGridAsShown ? app_.settings.cameraGrid : CameraGrid(),
            .rate = rate_->currentData().toInt(),
            .crf = crfForQuality(quality),
            .metadata = {},
            .sourceFiles = inputs_.sourceFiles(values.cameraBits, startMs, endMs),
            .timeCorrection = subject_.timeCorrection,
            .redactTracks = chosenTracks(),
            .redactStyle = chosenStyle(),
            .hidePositionAndTime = hidePositionAndTime_->isChecked()},
        inputs_.aviCameras(), inputs_.audio(), *composer_, inputs_.eventKind());
    setIdle(false);
    Mp4ExportWorker* worker = mp4Worker_.get();
    worker_.start([worker](WorkerHost& host) { return worker->run(host); });
}

void CDlgSaveAVI::exportEnded(int code) {
    lastCode_ = code;
    // A finished export shows a full bar under its message; a failed or cancelled one none.
    progress_->setValue(code == kExportDone ? progress_->maximum() : progress_->minimum());
    status_->clear();
    setIdle(true);
    // The folder is remembered only after a successful export.
    if (code == kExportDone) app_.settings.setAviFolder(folder_.edit->text().toStdString());
    TextRef message = lastWasMp4_ ? AviExportDialogModel::mp4CompletionMessage(code)
                                  : AviExportDialogModel::completionMessage(code);
    FileError error;
    // An error is taken only on failure, from the worker of the format recorded at start.
    if (code == kExportFailed) error = lastWasMp4_ ? mp4Worker_->error() : aviWorker_->error();
    prompts_.tell(
        code == kExportFailed ? Tone::Error : Tone::Information,
        AviExportDialogModel::messageCaption(),
        PromptText::formatted(message.key, messageWithError(message.in(app_.texts), error)));
    // An MP4 run reports the file path, built from the name field that stayed disabled during the
    // run; an AVI run reports only the folder.
    if (code == kExportDone)
        prompts_.report(lastWasMp4_
                            ? savedLine(app_.texts, "MP4",
                                        joinPath(folder_.edit->text().toStdString(),
                                                 name_->text().toStdString() + ".mp4"))
                            : savedLine(app_.texts, "AVI", folder_.edit->text().toStdString()));
}

void CDlgSaveAVI::setIdle(bool idle) {
    for (QWidget* widget : std::initializer_list<QWidget*>{
             folder_.row, name_, from_, to_, rate_, quality_, format_, startButton_, closeButton_})
        widget->setEnabled(idle);
    // The camera layout choice applies only to MP4. Redaction needs marked tracks, and its style
    // needs redaction ticked.
    layout_->setEnabled(idle && mp4Chosen());
    redact_->setEnabled(idle && !subject_.redactTracks.tracks.empty());
    redactStyle_->setEnabled(idle && redact_->isChecked());
    hidePositionAndTime_->setEnabled(idle);
    for (size_t camera = 0; camera < 3; ++camera)
        cameras_[camera]->setEnabled(idle && inputs_.hasCamera(int(camera)));
    cancelButton_->setEnabled(!idle);
}

bool runSaveAviDialog(QWidget* parent, AppContext& app, Prompts& prompts,
                      const ExportSubject& subject) {
    CDlgSaveAVI dialog(parent, app, subject, prompts);
    dialog.exec();
    // The exec result is ignored because Close rejects; success is judged from the last export's
    // end code.
    return dialog.lastCode() == kExportDone;
}

}  // namespace dl

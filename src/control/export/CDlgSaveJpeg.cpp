/*
 * Runs the still export dialog. The constructor builds the form and connects the DialogWorker's
 * progress and done signals. updateEnabled keeps the controls in step with the print box, the
 * radio buttons and whether a worker runs. save turns the form into a StillSelection and then
 * takes one of three paths: it hands a print choice back by accepting, copies the current pictures
 * (or a memo's picture) on this thread, or starts convertStillStretch on the worker thread for a
 * stretch. Both saving paths end in conversionEnded, which reads outcome_, sets saved_, stores the
 * folder in the settings and tells the result.
 */
#include "control/export/CDlgSaveJpeg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "export/JpegComment.h"
#include "export/ReplacingFile.h"
#include "export/SourceHashes.h"
#include "export/StillConversionWorker.h"
#include "export/StillExportDialogModel.h"
#include "export/loaded/StillStretch.h"
#include "formats/EntryName.h"
#include "platform/FileSearch.h"

namespace dl {

namespace {

constexpr int kMemoKind = 3;  // loadedKind of a memo list

}  // namespace

CDlgSaveJpeg::CDlgSaveJpeg(QWidget* parent, AppContext& app, const ExportSubject& subject,
                           bool printMode, Prompts& prompts)
    : QDialog(parent), app_(app), subject_(subject), prompts_(prompts), inputs_(subject.inputs()) {
    // inputs_ is already filled from the subject in the initializer list, so cameraAvailable and
    // the rate list that buildLayout reads can use it.
    setWindowTitle(guiText(app.texts, "SaveJpeg", "Save images as Jpeg"));
    buildLayout();
    // The print box is set before its toggled signal is connected, so this emits no updateEnabled;
    // the call at the end of the constructor applies the state once.
    print_->setChecked(printMode);
    connect(print_, &QCheckBox::toggled, this, &CDlgSaveJpeg::updateEnabled);
    connect(&worker_, &DialogWorker::progressRange, progress_, &QProgressBar::setRange);
    connect(&worker_, &DialogWorker::progressPos, progress_, &QProgressBar::setValue);
    connect(&worker_, &DialogWorker::done, this, &CDlgSaveJpeg::conversionEnded);
    connect(current_, &QRadioButton::toggled, this, &CDlgSaveJpeg::updateEnabled);
    // save's result is dropped here because a refusal has already been told through prompts_.
    connect(saveButton_, &QPushButton::clicked, this, [this] { save(); });
    updateEnabled();
}

void CDlgSaveJpeg::buildLayout() {
    const LanguageTable& texts = app_.texts;
    folder_ = makeFolderRow(this, app_.settings.jpegFolder, texts, prompts_);
    cameras_ =
        makeCameraBoxes(this, texts, {cameraAvailable(0), cameraAvailable(1), cameraAvailable(2)});
    current_ = new QRadioButton(guiText(texts, "CurrentImage", "Current Images"), this);
    current_->setObjectName("currentImages");
    current_->setChecked(true);
    selected_ = new QRadioButton(guiText(texts, "SelectedImage", "Selected Images"), this);
    selected_->setObjectName("selectedImages");
    // From starts at the playback time when it is above zero, otherwise at the subject's
    // beginning; e.g. playTimeMs 0 falls back to beginMs().
    from_ = makeTimeEdit(this, subject_.playTimeMs > 0 ? subject_.playTimeMs : subject_.beginMs(),
                         "from");
    seconds_ = new QSpinBox(this);
    seconds_->setObjectName("seconds");
    // The stretch length is in whole seconds, from 0 to 3600, with 1 as the default.
    seconds_->setRange(0, 3600);
    seconds_->setValue(1);
    rate_ = new QComboBox(this);
    rate_->setObjectName("rate");
    // Each item's data is the rate itself, which selection() reads back through currentData.
    for (int rate : StillExportDialogModel::rateItems(inputs_.largestFrameRate()))
        rate_->addItem(QString::number(rate), rate);
    redactStyle_ = makeRedactStyleBox(this, texts, app_.settings);
    // Choosing a style only matters when the subject carries marked regions, so the box is enabled
    // only then.
    redactStyle_->setEnabled(!subject_.redactTracks.tracks.empty());
    hidePositionAndTime_ = makeHidePositionAndTimeBox(this, texts);
    print_ = new QCheckBox(guiText(texts, "PrintImage", "Print Images"), this);
    print_->setObjectName("printImages");
    progress_ = new QProgressBar(this);
    saveButton_ = new QPushButton(guiText(texts, "Save", "Save"), this);
    auto* cancelButton = new QPushButton(guiText(texts, "Cancel", "Cancel"), this);
    // While a conversion runs, Cancel stops it and its end still arrives through done. Otherwise
    // Cancel closes the dialog by rejecting.
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        if (worker_.running())
            worker_.cancel();
        else
            reject();
    });

    auto* form = new QFormLayout;
    form->addRow(guiText(texts, "SaveFolder", "Folder"), folder_.row);
    auto* cameraRow = new QHBoxLayout;
    for (QCheckBox* box : cameras_)
        cameraRow->addWidget(box);
    form->addRow(cameraRow);
    form->addRow(current_);
    form->addRow(selected_);
    form->addRow(guiText(texts, "From", "From"), from_);
    form->addRow(guiText(texts, "Second", "sec"), seconds_);
    form->addRow(guiText(texts, "Fps", "fps"), rate_);
    form->addRow(guiText(texts, "HideRegionsAs", "Hide the marked regions by"), redactStyle_);
    form->addRow(hidePositionAndTime_);
    form->addRow(print_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(saveButton_);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(progress_);
    layout->addLayout(buttons);
}

// A memo is a picture of the front camera.
bool CDlgSaveJpeg::cameraAvailable(int camera) const {
    return inputs_.hasCamera(camera) || (camera == 0 && subject_.loadedKind == kMemoKind);
}

void CDlgSaveJpeg::updateEnabled() {
    // Printing memos or logs prints what is loaded: no camera or stretch to choose.
    const bool choosing = !(print_->isChecked() && !subject_.hasDrive());
    for (QWidget* widget : std::initializer_list<QWidget*>{current_, selected_})
        widget->setEnabled(choosing);
    for (int camera = 0; camera < 3; ++camera)
        cameras_[size_t(camera)]->setEnabled(choosing && cameraAvailable(camera));
    // From, seconds and rate follow the Selected button. Only current_'s toggled is connected, but
    // it fires for both buttons of the auto-exclusive pair.
    bool stretch = choosing && selected_->isChecked() && !worker_.running();
    for (QWidget* widget : std::initializer_list<QWidget*>{from_, seconds_, rate_})
        widget->setEnabled(stretch);
    saveButton_->setEnabled(!worker_.running());
}

StillSelection CDlgSaveJpeg::selection() const {
    StillSelection choice;
    // Only modes 2 (stretch) and 0 (current pictures) are produced. In mode 0 the start is the
    // playback time, not the From box.
    choice.mode = selected_->isChecked() ? 2 : 0;
    choice.cameraBits = cameraBitsOf(cameras_);
    choice.startMs = choice.mode == 2 ? timeMsOf(from_) : subject_.playTimeMs;
    choice.seconds = seconds_->value();
    choice.rate = rate_->currentData().toInt();
    return choice;
}

bool CDlgSaveJpeg::save() {
    if (worker_.running()) return false;
    StillSelection choice = selection();
    bool printing = print_->isChecked();
    // This check comes before validation, so printing without a drive accepts even with no camera
    // ticked.
    if (printing && !subject_.hasDrive()) {
        accept();  // memos and logs print what is loaded: there are no pictures to choose
        return true;
    }
    // Mode 0 is validated as one second, so a seconds box reading 0 cannot refuse a
    // current-pictures save.
    StillExportValues values{folder_.edit->text().toStdString(), choice.cameraBits,
                             choice.mode == 0 ? 1 : choice.seconds, printing};
    StartCheck check = StillExportDialogModel::validateSave(values);
    if (check.result != StartCheck::kGo) {
        prompts_.tell(Tone::Warning, StillExportDialogModel::messageCaption(printing),
                      check.message);
        return false;
    }
    // Printing with a drive accepts only after validation passed, leaving the choice in the
    // controls for selection().
    if (printing) {
        accept();
        return true;
    }
    // The current pictures are copied as shown: marked regions are hidden only in a stretch.
    if (choice.mode == 0 && subject_.hasDrive() && !subject_.redactTracks.tracks.empty()) {
        prompts_.tell(Tone::Warning, StillExportDialogModel::messageCaption(false),
                      TextRef{"Redact", "StillsOfAStretch",
                              "Regions are marked to hide: choose Selected Images, whose stills "
                              "hide them."});
        return false;
    }
    // The same refusal for hidden position and time; marked regions are checked first, so they are
    // reported first when both apply.
    if (choice.mode == 0 && subject_.hasDrive() && hidePositionAndTime_->isChecked()) {
        prompts_.tell(Tone::Warning, StillExportDialogModel::messageCaption(false),
                      TextRef{"Redact", "StillsWithoutTime",
                              "Hide position and time: choose Selected Images, whose stills "
                              "leave them out."});
        return false;
    }
    // Current pictures are written on this thread and end through a direct call to
    // conversionEnded, with no worker signal.
    if (choice.mode == 0) {
        outcome_ = saveCurrentImages(choice);
        conversionEnded(outcome_.code);
        return true;
    }
    // The end is inclusive: From 10 000 ms with 3 seconds gives endMs 12 999.
    StillRequest request{.folder = values.folder,
                         .startMs = choice.startMs,
                         .endMs = choice.startMs + int64_t(choice.seconds) * 1000 - 1,
                         .rate = choice.rate,
                         .timeCorrection = subject_.timeCorrection,
                         .redactTracks = subject_.redactTracks,
                         .redactStyle = redactStyleOf(redactStyle_),
                         .hidePositionAndTime = hidePositionAndTime_->isChecked()};
    // outcome_ is written on the worker's thread and read on this one after done().
    worker_.start([this, request, bits = choice.cameraBits](WorkerHost& host) {
        // request and the camera bits are captured by value, so the worker reads no widget;
        // inputs_ is still reached through this.
        outcome_ = convertStillStretch(inputs_, request, bits, host);
        return outcome_.code;
    });
    // Called after start so Save and the stretch controls turn off while the conversion runs.
    updateEnabled();
    return true;
}

// "Current Images": the drive's current picture of every chosen camera it has, or with
// memos loaded the shown memo's picture, copied under a still's name.
StillOutcome CDlgSaveJpeg::saveCurrentImages(const StillSelection& choice) {
    // A memo list is handled before the drive check because it has no drive.
    if (subject_.loadedKind == kMemoKind) return saveMemoStill();
    // With neither memos nor a drive, a default-constructed outcome is returned.
    if (!subject_.hasDrive()) return {};
    return saveCurrentStills(*subject_.drive, choice.cameraBits, folder_.edit->text().toStdString(),
                             subject_.timeCorrection);
}

StillOutcome CDlgSaveJpeg::saveMemoStill() {
    StillOutcome outcome;
    // Only the first memo is written; with no memos the default outcome is returned.
    if (subject_.memos.empty()) return outcome;
    const std::string& memo = subject_.memos.front();
    const std::optional<SYSTEMTIME> time = systemTimeFromLocalSeconds(GetFileStartTime(memo));
    std::optional<std::string> bytes = readFileBytes(memo);
    // A start time that cannot be converted or a file that cannot be read both fail, naming the
    // memo's path.
    if (!time || !bytes) {
        outcome.code = kExportFailed;
        outcome.error = {memo, "the memo's picture cannot be read"};
        return outcome;
    }
    const TimeCorrection& correction = subject_.timeCorrection;
    // The name comes from the corrected start time and camera 0. The JPEG comment carries the
    // source text and the time-correction notes. writeWhole returns an empty error on success.
    outcome.error = ReplacingFile::writeWhole(
        stillFileName(folder_.edit->text().toStdString(), correction.apply(*time), 0),
        withJpegComment(*bytes, withTimeNotes(sourcesTextOf({memo}), {correction})));
    outcome.code = outcome.error.empty() ? kExportDone : kExportFailed;
    outcome.written = outcome.error.empty() ? 1 : 0;
    return outcome;
}

void CDlgSaveJpeg::conversionEnded(int code) {
    // Finished stills show a full bar under their message; a failed or cancelled run none.
    progress_->setValue(code == kExportDone ? progress_->maximum() : progress_->minimum());
    updateEnabled();
    if (code == kExportCancelled) return;  // a cancelled conversion ends the operation
    // saved_ is updated only by runs that were not cancelled, so a cancel leaves the previous
    // value.
    saved_ = outcome_.saved();
    if (saved_) app_.settings.setJpegFolder(folder_.edit->text().toStdString());
    prompts_.tell(saved_ ? Tone::Information : Tone::Error,
                  StillExportDialogModel::messageCaption(false),
                  PromptText::formatted(StillExportDialogModel::resultMessage(saved_).key,
                                        StillExportDialogModel::report(outcome_, app_.texts)));
    // The status line counts outcome_.written, e.g. "3 stills" when three files were written.
    if (saved_)
        prompts_.report(savedLine(app_.texts,
                                  std::to_string(outcome_.written) + " " +
                                      app_.texts.text("GUI", "StatusStills", "stills"),
                                  folder_.edit->text().toStdString()));
}

bool runSaveJpegDialog(QWidget* parent, AppContext& app, Prompts& prompts,
                       const ExportSubject& subject) {
    // The command never opens in print mode. The exec result is ignored, and only saved() decides
    // the return value.
    CDlgSaveJpeg dialog(parent, app, subject, false, prompts);
    dialog.exec();
    return dialog.saved();
}

}  // namespace dl

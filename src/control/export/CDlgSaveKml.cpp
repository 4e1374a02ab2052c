#include "control/export/CDlgSaveKml.h"

#include <QDesktopServices>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

#include "export/KmlLogSource.h"
#include "export/SourceHashes.h"
#include "platform/DesktopApplications.h"

namespace dl {

namespace {

QSpinBox* spinBox(QWidget* parent, const char* name, int low, int high, int value) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text, bool checked) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setChecked(checked);
    return box;
}

}  // namespace

CDlgSaveKml::CDlgSaveKml(QWidget* parent, AppContext& app, std::vector<const CInfoLogFile*> logs,
                         Prompts& prompts)
    : QDialog(parent), app_(app), logs_(std::move(logs)), prompts_(prompts) {
    openDocument = [](const std::string& path) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(qText(path)));
    };
    kmlViewer = [] { return defaultApplicationFor(kKmlMimeType); };
    setWindowTitle(qText(KmlExportDialogModel::messageCaption().in(app.texts)));
    std::optional<int64_t> firstMs;
    if (!logs_.empty() && logs_.front()->recordCount() > 0)
        firstMs = logs_.front()->records().front().time;
    buildLayout(KmlExportDialogModel::initialValues(app.settings, firstMs));
    connect(&worker_, &DialogWorker::progressRange, progress_, &QProgressBar::setRange);
    connect(&worker_, &DialogWorker::progressPos, progress_, &QProgressBar::setValue);
    connect(&worker_, &DialogWorker::statusText, status_, &QLabel::setText);
    connect(&worker_, &DialogWorker::done, this, &CDlgSaveKml::exportEnded);
    for (QCheckBox* box : {pointer_, route_})
        connect(box, &QCheckBox::toggled, this, &CDlgSaveKml::updateEnabled);
    connect(startButton_, &QPushButton::clicked, this, [this] { start(); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { cancel(); });
    updateEnabled();
}

void CDlgSaveKml::buildLayout(const KmlExportValues& values) {
    const LanguageTable& texts = app_.texts;
    pointer_ = checkBox(this, "pointer", guiText(texts, "Pointer", "Pointer"), values.pointer);
    interval_ = spinBox(this, "interval", 1, 30, values.pointerInterval);
    route_ = checkBox(this, "route", guiText(texts, "Route", "Route"), values.route);
    width_ = spinBox(this, "width", 1, 10, values.lineWidth);
    opacity_ = spinBox(this, "opacity", 0, 255, values.lineOpacity);
    color_ = new QComboBox(this);
    color_->setObjectName("color");
    for (const KmlColor& color : kKmlColors)
        color_->addItem(color.name);
    color_->setCurrentIndex(values.lineColorIndex);
    runEarth_ =
        checkBox(this, "runGoogleEarth", guiText(texts, "RunGoogleEarth", "Run Google Earth"),
                 values.runGoogleEarth);
    folder_ = makeFolderRow(this, values.folder, texts, prompts_);
    name_ = new QLineEdit(qText(values.fileName), this);
    name_->setObjectName("name");
    progress_ = new QProgressBar(this);
    status_ = new QLabel(this);
    startButton_ = new QPushButton(guiText(texts, "Start", "Start"), this);
    cancelButton_ = new QPushButton(guiText(texts, "Cancel", "Cancel"), this);
    closeButton_ = new QPushButton(guiText(texts, "Close", "Close"), this);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(pointer_, interval_);
    form->addRow(route_);
    form->addRow(guiText(texts, "LineWidth", "Width"), width_);
    form->addRow(guiText(texts, "LineOpacity", "Opacity"), opacity_);
    form->addRow(guiText(texts, "LineColor", "Color"), color_);
    form->addRow(guiText(texts, "SaveFolder", "Folder"), folder_.row);
    form->addRow(guiText(texts, "FileName", "File Name"), name_);
    form->addRow(runEarth_);
    layOutExportDialog(this, form, progress_, status_, {startButton_, cancelButton_, closeButton_});
}

KmlExportValues CDlgSaveKml::values() const {
    KmlExportValues values;
    values.pointer = pointer_->isChecked();
    values.pointerInterval = interval_->value();
    values.route = route_->isChecked();
    values.lineWidth = width_->value();
    values.lineOpacity = opacity_->value();
    values.lineColorIndex = color_->currentIndex();
    values.runGoogleEarth = runEarth_->isChecked();
    values.folder = folder_.edit->text().toStdString();
    values.fileName = name_->text().toStdString();
    return values;
}

void CDlgSaveKml::updateEnabled() {
    KmlExportValues current = values();
    bool idle = !worker_.running();
    for (QWidget* widget : std::initializer_list<QWidget*>{pointer_, route_, runEarth_, folder_.row,
                                                           name_, closeButton_})
        widget->setEnabled(idle);
    interval_->setEnabled(idle && KmlExportDialogModel::intervalEnabled(current));
    for (QWidget* widget : std::initializer_list<QWidget*>{width_, opacity_, color_})
        widget->setEnabled(idle && KmlExportDialogModel::lineControlsEnabled(current));
    startButton_->setEnabled(idle && KmlExportDialogModel::startEnabled(current));
    cancelButton_->setEnabled(!idle);
}

bool CDlgSaveKml::start() {
    if (worker_.running()) return false;
    const TextRef caption = KmlExportDialogModel::messageCaption();
    KmlExportValues current = values();
    if (!KmlExportDialogModel::startEnabled(current)) return false;
    StartCheck check = KmlExportDialogModel::validateStart(current, [&](const TextRef& text) {
        return prompts_.ask(Buttons::YesNo, caption, text) == Answer::Yes;
    });
    if (check.result == StartCheck::kRefused)
        prompts_.tell(
            Tone::Warning, caption,
            PromptText::formatted(check.message.key,
                                  messageWithError(check.message.in(app_.texts), check.detail)));
    if (check.result != StartCheck::kGo) return false;
    std::vector<std::vector<KmlFix>> fixes;
    for (const CInfoLogFile* log : logs_)
        fixes.push_back(kmlFixesOf(*log));
    std::set<int64_t> flagged = flaggedSecondsOf(logs_);
    path_ = check.path;
    KmlStyle style = current.style(kmlIconServer(app_.settings.settingsFile()));
    std::vector<std::string> sources;
    for (const CInfoLogFile* log : logs_)
        sources.push_back(log->path());
    style.description = sourcesTextOf(sources);
    kmlWorker_ = std::make_unique<KmlExportWorker>(
        check.path, style, KmlTexts::fromTable(app_.texts), std::move(fixes),
        [flagged](int64_t second) { return flagged.count(second) != 0; });
    kmlWorker_->setIconSource(kmlIconSource(app_.programFolder));
    KmlExportWorker* worker = kmlWorker_.get();
    worker_.start([worker](WorkerHost& host) { return worker->run(host); });
    updateEnabled();
    return true;
}

void CDlgSaveKml::exportEnded(int code) {
    lastCode_ = code;
    // A finished export shows a full bar under its message; a failed or cancelled one none.
    progress_->setValue(code == kExportDone ? progress_->maximum() : progress_->minimum());
    status_->clear();
    updateEnabled();
    const TextRef caption = KmlExportDialogModel::messageCaption();
    const TextRef completion = KmlExportDialogModel::completionMessage(code);
    std::string message = completion.in(app_.texts);
    if (code == kExportFailed) message = messageWithError(message, kmlWorker_->error());
    prompts_.tell(code == kExportFailed ? Tone::Error : Tone::Information, caption,
                  PromptText::formatted(completion.key, message));
    if (code != kExportDone) return;
    prompts_.report(savedLine(app_.texts, "KML", path_));
    app_.settings.setLogFolder(folder_.edit->text().toStdString());
    if (!runEarth_->isChecked() || !openDocument) return;
    if (kmlViewer && !kmlViewer())
        prompts_.tell(Tone::Warning, caption,
                      PromptText::formatted(
                          KmlExportDialogModel::noViewerMessage().key,
                          KmlExportDialogModel::noViewerMessage().in(app_.texts) + "\n" + path_));
    else
        openDocument(path_);
}

void CDlgSaveKml::done(int result) {
    if (worker_.running()) return;  // Close waits for the export's end
    KmlExportDialogModel::storeOnClose(values(), app_.settings);
    QDialog::done(result);
}

bool runSaveKmlDialog(QWidget* parent, AppContext& app, Prompts& prompts,
                      const std::vector<const CInfoLogFile*>& logs) {
    CDlgSaveKml dialog(parent, app, logs, prompts);
    dialog.exec();
    return dialog.lastCode() == kExportDone;
}

}  // namespace dl

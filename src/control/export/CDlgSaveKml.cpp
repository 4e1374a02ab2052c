/*
 * Runs the KML export dialog over a list of log files. The constructor seeds the form from the
 * settings and the first record's time, and toggling either content box reruns updateEnabled,
 * which asks KmlExportDialogModel which controls and Start may be used. start validates, possibly
 * asking yes/no questions, and gathers the fixes, flagged seconds and description of every log on
 * this thread; it then runs a KmlExportWorker through DialogWorker. exportEnded tells the code,
 * stores the log folder and may open the written document. done keeps the dialog open while the
 * worker runs and otherwise stores the values.
 */
#include "control/export/CDlgSaveKml.h"

#include <QDesktopServices>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QUrl>
#include <QVBoxLayout>

#include "export/KmlLogSource.h"
#include "export/SourceHashes.h"
#include "platform/DesktopApplications.h"

namespace dl {

namespace {

// The check boxes' default texts: the words "Pointer" and "Route" with what each writes.
constexpr const char* kPointerDescription = "Pointer: a placemark every interval";
constexpr const char* kRouteDescription = "Route: the drive as one line";

// The range is set before the value because QSpinBox's default maximum is 99; an opacity of 255
// set first would be clamped to 99.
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

// A colour's swatch: filled, inset by 2 pixels, framed in black.
QIcon colourSwatch(const KmlColor& colour, QSize size) {
    // The transparent fill keeps the margin around the framed rectangle clear.
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(colour.red, colour.green, colour.blue));
    // For a 64×16 swatch the rectangle is 59×11 from (2, 2). The 1-pixel pen draws it over x 2..61
    // and y 2..13, leaving 2 pixels on every side.
    painter.drawRect(QRect(QPoint(2, 2), size - QSize(5, 5)));
    return QIcon(pixmap);
}

// The sixteen line colours as swatches; each item's data is the stored colour value and
// its name is kept for tool tips and screen readers.
QComboBox* colourList(QWidget* parent, int currentIndex) {
    auto* list = new QComboBox(parent);
    list->setObjectName("color");
    const QSize swatch(64, 16);
    list->setIconSize(swatch);
    for (const KmlColor& colour : kKmlColors) {
        // The item text is empty, so the swatch is the only visible label. The list index matches
        // the kKmlColors index that values() reads through currentIndex.
        list->addItem(colourSwatch(colour, swatch), QString(), colour.value());
        const int item = list->count() - 1;
        list->setItemData(item, QString(colour.name), Qt::ToolTipRole);
        list->setItemData(item, QString(colour.name), Qt::AccessibleTextRole);
    }
    list->setCurrentIndex(currentIndex);
    return list;
}

}  // namespace

CDlgSaveKml::CDlgSaveKml(QWidget* parent, AppContext& app, std::vector<const CInfoLogFile*> logs,
                         Prompts& prompts)
    : QDialog(parent), app_(app), logs_(std::move(logs)), prompts_(prompts) {
    // Both hooks get their defaults first, so whoever creates the dialog can replace either before
    // it is shown.
    openDocument = [](const std::string& path) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(qText(path)));
    };
    kmlViewer = [] { return defaultApplicationFor(kKmlMimeType); };
    setWindowTitle(qText(KmlExportDialogModel::dialogTitle().in(app.texts)));
    std::optional<int64_t> firstMs;
    // A first time is offered to the initial values only when the first log has records; otherwise
    // firstMs stays empty.
    if (!logs_.empty() && logs_.front()->recordCount() > 0)
        firstMs = logs_.front()->records().front().time;
    buildLayout(KmlExportDialogModel::initialValues(app.settings, firstMs));
    connect(&worker_, &DialogWorker::progressRange, progress_, &QProgressBar::setRange);
    connect(&worker_, &DialogWorker::progressPos, progress_, &QProgressBar::setValue);
    connect(&worker_, &DialogWorker::statusText, status_, &QLabel::setText);
    connect(&worker_, &DialogWorker::done, this, &CDlgSaveKml::exportEnded);
    // Only the two content boxes trigger updateEnabled, because they alone decide whether the
    // interval, the line controls and Start are usable.
    for (QCheckBox* box : {pointer_, route_})
        connect(box, &QCheckBox::toggled, this, &CDlgSaveKml::updateEnabled);
    connect(startButton_, &QPushButton::clicked, this, [this] { start(); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { cancel(); });
    updateEnabled();
}

void CDlgSaveKml::buildLayout(const KmlExportValues& values) {
    const LanguageTable& texts = app_.texts;
    pointer_ = checkBox(this, "pointer", guiText(texts, "PointerDesc", kPointerDescription),
                        values.pointer);
    // The spin-box ranges are the ones the row labels state: 1 to 30 seconds, width 1 to 10,
    // opacity 0 to 255.
    interval_ = spinBox(this, "interval", 1, 30, values.pointerInterval);
    route_ = checkBox(this, "route", guiText(texts, "RouteDesc", kRouteDescription), values.route);
    width_ = spinBox(this, "width", 1, 10, values.lineWidth);
    opacity_ = spinBox(this, "opacity", 0, 255, values.lineOpacity);
    color_ = colourList(this, values.lineColorIndex);
    runEarth_ =
        checkBox(this, "runGoogleEarth", guiText(texts, "AutoRunGoogle", "Run Google Earth"),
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
    form->addRow(pointer_);
    form->addRow(guiText(texts, "PointInterval", "Point interval (1~30 sec)"), interval_);
    form->addRow(route_);
    form->addRow(guiText(texts, "LineWidth", "Line width (1~10)"), width_);
    form->addRow(guiText(texts, "LineOpacity", "Line opacity (0~255)"), opacity_);
    form->addRow(guiText(texts, "LineColor", "Line color"), color_);
    form->addRow(guiText(texts, "LogFolder", "Log File Folder"), folder_.row);
    form->addRow(guiText(texts, "LogFileName", "Log File Name"), name_);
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
    values.speedUnit = app_.settings.display.speedUnit;
    return values;
}

void CDlgSaveKml::updateEnabled() {
    KmlExportValues current = values();
    bool idle = !worker_.running();
    for (QWidget* widget : std::initializer_list<QWidget*>{pointer_, route_, runEarth_, folder_.row,
                                                           name_, closeButton_})
        widget->setEnabled(idle);
    // The interval and the line controls are further gated by the model on the current pointer and
    // route choices.
    interval_->setEnabled(idle && KmlExportDialogModel::intervalEnabled(current));
    for (QWidget* widget : std::initializer_list<QWidget*>{width_, opacity_, color_})
        widget->setEnabled(idle && KmlExportDialogModel::lineControlsEnabled(current));
    startButton_->setEnabled(idle && KmlExportDialogModel::startEnabled(current));
    // Cancel is the only control enabled while the export runs.
    cancelButton_->setEnabled(!idle);
}

bool CDlgSaveKml::start() {
    if (worker_.running()) return false;
    const TextRef caption = KmlExportDialogModel::messageCaption();
    KmlExportValues current = values();
    // The model's Start rule is checked again here, so a call that does not come from the button
    // still honours it.
    if (!KmlExportDialogModel::startEnabled(current)) return false;
    // validateStart may ask yes/no questions through prompts_. Only kRefused is told here; any
    // other result besides kGo returns false silently.
    StartCheck check = KmlExportDialogModel::validateStart(current, [&](const TextRef& text) {
        return prompts_.ask(Buttons::YesNo, caption, text) == Answer::Yes;
    });
    if (check.result == StartCheck::kRefused)
        prompts_.tell(
            Tone::Warning, caption,
            PromptText::formatted(check.message.key,
                                  messageWithError(check.message.in(app_.texts), check.detail)));
    if (check.result != StartCheck::kGo) return false;
    // The shown-time setting picks GPS or local time consistently for the fixes, the flagged
    // seconds and the description.
    const bool gpsTime = app_.settings.showGpsTime != 0;
    std::vector<std::vector<KmlFix>> fixes;
    for (const CInfoLogFile* log : logs_)
        fixes.push_back(kmlFixesOf(*log, gpsTime));
    std::set<int64_t> flagged = flaggedSecondsOf(logs_, gpsTime);
    // path_ keeps the target for exportEnded's report and for opening the document.
    path_ = check.path;
    KmlStyle style = current.style(kmlIconServer(app_.settings.settingsFile()));
    style.description = kmlDescriptionOf(logs_, gpsTime);
    // The fixes are moved in, and the flagging predicate holds its own copy of the flagged
    // seconds.
    kmlWorker_ = std::make_unique<KmlExportWorker>(
        check.path, style, KmlTexts::fromTable(app_.texts), std::move(fixes),
        [flagged](int64_t second) { return flagged.count(second) != 0; });
    kmlWorker_->setIconSource(kmlIconSource(app_.programFolder));
    // The raw pointer stays valid because kmlWorker_ is replaced only by a later start, which
    // refuses while a worker runs.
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
    // The worker's error text is appended only for a failure.
    if (code == kExportFailed) message = messageWithError(message, kmlWorker_->error());
    prompts_.tell(code == kExportFailed ? Tone::Error : Tone::Information, caption,
                  PromptText::formatted(completion.key, message));
    if (code != kExportDone) return;
    prompts_.report(savedLine(app_.texts, "KML", path_));
    app_.settings.setLogFolder(folder_.edit->text().toStdString());
    // Only a finished export stores the log folder and may open the document, and opening needs
    // both the box ticked and an opener set.
    if (!runEarth_->isChecked() || !openDocument) return;
    // If no viewer is found, the user is told along with the path. If kmlViewer is unset, the
    // document is opened without this check.
    if (kmlViewer && !kmlViewer())
        prompts_.tell(Tone::Warning, caption,
                      PromptText::formatted(
                          KmlExportDialogModel::noViewerMessage().key,
                          KmlExportDialogModel::noViewerMessage().in(app_.texts) + "\n" + path_));
    else
        openDocument(path_);
}

void CDlgSaveKml::done(int result) {
    // Close, Escape and reject all reach done. Returning without QDialog::done keeps the dialog
    // open and the values unstored.
    if (worker_.running()) return;  // Close waits for the export's end
    KmlExportDialogModel::storeOnClose(values(), app_.settings);
    QDialog::done(result);
}

bool runSaveKmlDialog(QWidget* parent, AppContext& app, Prompts& prompts,
                      const std::vector<const CInfoLogFile*>& logs) {
    CDlgSaveKml dialog(parent, app, logs, prompts);
    dialog.exec();
    // The dialog's exec result is ignored; success means the last export ended with kExportDone.
    return dialog.lastCode() == kExportDone;
}

}  // namespace dl

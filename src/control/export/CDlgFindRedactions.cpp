/*
 * Runs a search for faces and number plates over a chosen stretch of the loaded recording and lets
 * the user turn chosen results into redaction tracks. The constructor builds the widgets and wires
 * the buttons. Start checks the input, then hands the search to a background worker, which writes
 * its results into found_. When the worker reports done, searchEnded moves those results into
 * suggestions_, the list the user ticks. Accept passes the ticked entries to the editor and lists
 * the unticked ones again. setIdle toggles the inputs against Cancel for each phase.
 */
#include "control/export/CDlgFindRedactions.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "export/CameraTrackPictures.h"
#include "export/ExportMessages.h"

namespace dl {

namespace {

// Sampling intervals offered in the Every box, in milliseconds; each item stores its value as item
// data.
constexpr int kEveryItemsMs[] = {250, 500, 1000, 2000};
// Index into kEveryItemsMs, so the box starts at 500 ms.
constexpr int kInitialEveryItem = 1;

// "Front 12:03:07.000: plate, 142 x 48 at 200, 300".
QString suggestionLine(const RedactSuggestion& suggestion, const LanguageTable& texts) {
    // Drops the first 11 characters of the full time text, leaving the time of day as in the
    // example above.
    std::string time = redactTimeText(suggestion.timeMs).substr(11);
    const char* kind = suggestion.kind == SuggestionKind::Plate ? "plate" : "face";
    const RedactBox& box = suggestion.box;
    return QString("%1 %2: %3, %4 x %5 at %6, %7")
        .arg(QString::fromStdString(channelName(suggestion.camera, texts)),
             QString::fromStdString(time), kind)
        .arg(box.width)
        .arg(box.height)
        .arg(box.x)
        .arg(box.y);
}

}  // namespace

CDlgFindRedactions::CDlgFindRedactions(QWidget* parent, AppContext& app, Prompts& prompts,
                                       RedactionEditor& editor)
    : QDialog(parent), app_(app), prompts_(prompts), editor_(editor), inputs_(editor.inputs()) {
    setObjectName("findRedactions");
    setWindowTitle(qText(app.texts.text("Redact", "FindTitle", "Find faces and plates")));
    // Must run before the connects and showProgressIn below, because it creates every widget they
    // use; setIdle then needs all of them.
    buildLayout();
    worker_.showProgressIn(progress_, status_);
    connect(&worker_, &DialogWorker::done, this, &CDlgFindRedactions::searchEnded);
    connect(startButton_, &QPushButton::clicked, this, [this] { start(); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { cancel(); });
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(accept_, &QPushButton::clicked, this, [this] { acceptTicked(); });
    setIdle(true);
}

void CDlgFindRedactions::buildLayout() {
    const LanguageTable& texts = app_.texts;
    auto* notice =
        new QLabel(qText(texts.text("Redact", "OnlySuggests", kDetectionOnlySuggests)), this);
    notice->setObjectName("notice");
    notice->setWordWrap(true);
    QFont bold = notice->font();
    bold.setBold(true);
    notice->setFont(bold);
    cameras_ = makeCameraBoxes(this, texts,
                               {inputs_.hasCamera(0), inputs_.hasCamera(1), inputs_.hasCamera(2)});
    from_ = makeTimeEdit(this, inputs_.firstMs(), "from");
    to_ = makeTimeEdit(this, inputs_.lastMs(), "to");
    every_ = new QComboBox(this);
    every_->setObjectName("every");
    for (int everyMs : kEveryItemsMs)
        every_->addItem(QString("%1 ms").arg(everyMs), everyMs);
    every_->setCurrentIndex(kInitialEveryItem);
    list_ = new QListWidget(this);
    list_->setObjectName("suggestions");
    accept_ = new QPushButton(qText(texts.text("Redact", "AcceptTicked", "Accept ticked")), this);
    accept_->setObjectName("accept");
    progress_ = new QProgressBar(this);
    status_ = new QLabel(this);
    status_->setObjectName("status");
    startButton_ = new QPushButton(guiText(texts, "Start", "Start"), this);
    cancelButton_ = new QPushButton(guiText(texts, "Cancel", "Cancel"), this);
    closeButton_ = new QPushButton(guiText(texts, "Close", "Close"), this);

    auto* form = new QFormLayout;
    form->addRow(notice);
    auto* cameraRow = new QHBoxLayout;
    for (QCheckBox* box : cameras_)
        cameraRow->addWidget(box);
    form->addRow(cameraRow);
    form->addRow(guiText(texts, "From", "From"), from_);
    form->addRow(guiText(texts, "To", "To"), to_);
    form->addRow(qText(texts.text("Redact", "Every", "One picture every")), every_);
    form->addRow(list_);
    form->addRow(accept_);
    layOutExportDialog(this, form, progress_, status_, {startButton_, cancelButton_, closeButton_});
}

bool CDlgFindRedactions::start() {
    if (worker_.running()) return false;
    const TextRef caption{"Redact", "FindTitle", "Find faces and plates"};
    // The end is stretched by 999 ms so a To value of 12:03:07 searches up to 12:03:07.999.
    int64_t fromMs = timeMsOf(from_), toMs = timeMsOf(to_) + 999;
    std::vector<CameraInputs> cameras;
    // One bit per ticked camera box, bit 0 for camera 0; bits 5 selects cameras 0 and 2. A camera
    // is only kept when the input really has it.
    int bits = cameraBitsOf(cameras_);
    for (int camera = 0; camera < 3; ++camera)
        if ((bits & (1 << camera)) && inputs_.hasCamera(camera))
            cameras.push_back({camera, &inputs_.frames(camera), &inputs_.decoder(camera)});
    if (cameras.empty() || toMs < fromMs) {
        prompts_.tell(Tone::Warning, caption,
                      TextRef{"Redact", "NothingToSearch", "Choose a camera and a stretch."});
        return false;
    }
    // The finder is created on the first search and kept for later ones; when it failed to load,
    // its error is shown and nothing starts.
    if (!finder_) finder_ = std::make_unique<FaceAndPlateFinder>();
    if (!finder_->loaded()) {
        prompts_.tell(Tone::Error, caption, finder_->error());
        return false;
    }
    int64_t everyMs = every_->currentData().toInt();
    list_->clear();
    suggestions_.clear();
    setIdle(false);
    // The cameras are copied into the lambda, and found_ is only read back in searchEnded after
    // the worker is done. A cancelled run still stores what it found so far.
    worker_.start([this, cameras, fromMs, toMs, everyMs](WorkerHost& host) {
        found_ = findSuggestions(*finder_, cameras, fromMs, toMs, everyMs, host);
        return host.cancelRequested() ? kExportCancelled : kExportDone;
    });
    return true;
}

void CDlgFindRedactions::searchEnded(int code) {
    lastCode_ = code;
    progress_->setValue(code == kExportDone ? progress_->maximum() : progress_->minimum());
    // Partial results from a cancelled search are listed as well. The clear puts the moved-from
    // found_ back into a known empty state for the next run.
    suggestions_ = std::move(found_);
    found_.clear();
    listSuggestions();
    const LanguageTable& texts = app_.texts;
    // Cancelled with 3 results gives "Cancelled. 3 suggestions: tick those to hide."; a completed
    // run with none gives only the "none found" text.
    std::string outcome =
        code == kExportCancelled ? texts.text("Redact", "FindCancelled", "Cancelled.") + " " : "";
    outcome += suggestions_.empty()
                   ? texts.text("Redact", "NoneFound", "No faces or plates found.")
                   : std::to_string(suggestions_.size()) + " " +
                         texts.text("Redact", "Found", "suggestions: tick those to hide.");
    status_->setText(qText(outcome));
    setIdle(true);
}

void CDlgFindRedactions::listSuggestions() {
    list_->clear();
    for (const RedactSuggestion& suggestion : suggestions_) {
        // Rows are added in suggestions_ order, so row i stands for suggestions_[i]; acceptTicked
        // depends on this.
        auto* item = new QListWidgetItem(suggestionLine(suggestion, app_.texts), list_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

int CDlgFindRedactions::acceptTicked() {
    std::vector<RedactSuggestion> accepted, rest;
    // Bounded by both the list and the vector so the index stays valid if they ever differ in
    // length.
    for (int row = 0; row < list_->count() && size_t(row) < suggestions_.size(); ++row)
        (list_->item(row)->checkState() == Qt::Checked ? accepted : rest)
            .push_back(suggestions_[size_t(row)]);
    editor_.addTracks(tracksOfSuggestions(accepted));
    // Only the unticked suggestions stay, and they are listed again unticked. Accepted ones cannot
    // be accepted twice.
    suggestions_ = std::move(rest);
    listSuggestions();
    if (!accepted.empty())
        prompts_.report(std::to_string(accepted.size()) + " " +
                        app_.texts.text("Redact", "Accepted", "suggestions accepted"));
    return int(accepted.size());
}

void CDlgFindRedactions::setIdle(bool idle) {
    for (QWidget* widget : std::initializer_list<QWidget*>{from_, to_, every_, startButton_,
                                                           closeButton_, accept_, list_})
        widget->setEnabled(idle);
    // A camera box is enabled only when idle and the recording has that camera.
    for (size_t camera = 0; camera < 3; ++camera)
        cameras_[camera]->setEnabled(idle && inputs_.hasCamera(int(camera)));
    cancelButton_->setEnabled(!idle);
}

}  // namespace dl

/*
 * Runs a batch export of the given entries on a std::thread while the dialog shows each job's
 * progress, the overall count and one line per finished entry. The worker builds its own
 * AppContext and HeadlessCard from the program folder and the card folder. It shares only the
 * entries, the options and the composer with the dialog. Every report from the jobs goes through
 * Host::post, which queues a call onto the dialog's thread and drops it if the dialog is gone.
 * jobsEnded, posted last, joins the thread and unlocks the controls; reject and the destructor
 * turn a close during a run into a cancel.
 */
#include "control/export/CDlgBatchExport.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "drawing/OverlayComposer.h"
#include "export/loaded/HeadlessCard.h"
#include "platform/FileSearch.h"

namespace dl {

std::string batchSummary(const std::vector<BatchResult>& results, bool cancelled) {
    // Counts are indexed by BatchState's value, one slot per state; cancelled results are counted
    // but not shown. Results written, written, failed with cancelled true give "2 written, 0
    // skipped, 1 failed, cancelled".
    int counts[4] = {0, 0, 0, 0};
    for (const BatchResult& result : results)
        ++counts[int(result.state)];
    return std::to_string(counts[int(BatchState::Written)]) + " written, " +
           std::to_string(counts[int(BatchState::Skipped)]) + " skipped, " +
           std::to_string(counts[int(BatchState::Failed)]) + " failed" +
           (cancelled ? ", cancelled" : "");
}

// Reports of the jobs' thread, handed to the dialog's thread.
class CDlgBatchExport::Host : public BatchHost {
  public:
    explicit Host(CDlgBatchExport* dialog) : dialog_(dialog) {}
    // The job's name is dropped; only its position reaches the dialog.
    void jobStarted(int index, int count, const std::string&) override {
        post([index, count](CDlgBatchExport& d) { d.jobStarted(index, count); });
    }
    void jobFinished(const BatchResult& result) override {
        post([result](CDlgBatchExport& d) { d.jobFinished(result); });
    }
    void setProgressRange(int low, int high) override {
        post([low, high](CDlgBatchExport& d) { d.jobBar_->setRange(low, high); });
    }
    void setProgressPos(int pos) override {
        post([pos](CDlgBatchExport& d) { d.jobBar_->setValue(pos); });
    }
    // Status text and the finish code are ignored; the worker posts jobsEnded itself when the jobs
    // are over.
    void setStatusText(const std::string&) override {}
    void finished(int) override {}

    template <typename Call>
    void post(Call call) {
        // The QPointer is checked on the dialog's thread when the call runs, so a report queued
        // before the dialog was destroyed does nothing.
        QPointer<CDlgBatchExport> dialog = dialog_;
        QMetaObject::invokeMethod(
            dialog_,
            [dialog, call] {
                if (dialog) call(*dialog);
            },
            Qt::QueuedConnection);
    }

  private:
    CDlgBatchExport* dialog_;
};

CDlgBatchExport::CDlgBatchExport(AppContext& app, std::string cardFolder,
                                 std::vector<BatchEntry> entries, Prompts& prompts, QWidget* parent)
    : QDialog(parent),
      app_(app),
      cardFolder_(std::move(cardFolder)),
      entries_(std::move(entries)),
      prompts_(prompts) {
    auto gui = [&](const char* key, const char* text) {
        return QString::fromStdString(app.texts.text("GUI", key, text));
    };
    setWindowTitle(gui("ExportTicked", "Export ticked entries"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    format_ = new QComboBox(this);
    format_->setObjectName("batchFormat");
    format_->addItems({"MP4", "AVI", gui("BatchStills", "JPEG stills"), "GPX", "CSV", "KML"});
    form->addRow(gui("BatchFormat", "Format"), format_);
    auto* folderRow = new QHBoxLayout;
    folder_ = new QLineEdit(QString::fromStdString(app.settings.aviFolder), this);
    folder_->setObjectName("batchFolder");
    auto* browse = new QPushButton(gui("Browse", "Browse..."), this);
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(browse);
    form->addRow(gui("BatchFolder", "Folder"), folderRow);
    layout->addLayout(form);
    jobLabel_ = new QLabel(QString::fromStdString(std::to_string(entries_.size()) + " " +
                                                  app.texts.text("GUI", "BatchEntries", "entries")),
                           this);
    layout->addWidget(jobLabel_);
    jobBar_ = new QProgressBar(this);
    jobBar_->setObjectName("batchJobProgress");
    overallBar_ = new QProgressBar(this);
    overallBar_->setObjectName("batchOverallProgress");
    // The overall bar counts finished entries, from 0 up to the number of entries.
    overallBar_->setRange(0, int(entries_.size()));
    overallBar_->setValue(0);
    layout->addWidget(jobBar_);
    layout->addWidget(overallBar_);
    outcomes_ = new QListWidget(this);
    outcomes_->setObjectName("batchOutcomes");
    layout->addWidget(outcomes_, 1);
    summary_ = new QLabel(this);
    summary_->setObjectName("batchSummary");
    layout->addWidget(summary_);
    auto* buttons = new QDialogButtonBox(this);
    start_ = buttons->addButton(gui("BatchStart", "Export"), QDialogButtonBox::AcceptRole);
    cancel_ = buttons->addButton(gui("Cancel", "Cancel"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(browse, &QPushButton::clicked, this, &CDlgBatchExport::chooseFolder);
    connect(start_, &QPushButton::clicked, this, &CDlgBatchExport::startExport);
    connect(cancel_, &QPushButton::clicked, this, &CDlgBatchExport::reject);
    resize(520, 420);
}

// Cancelling and joining here keeps the worker from using entries_, cardFolder_ or the host after
// they are destroyed.
CDlgBatchExport::~CDlgBatchExport() {
    if (!worker_.joinable()) return;
    host_->requestCancel();
    worker_.join();
}

void CDlgBatchExport::chooseFolder() {
    std::optional<std::string> folder =
        prompts_.chooseFolder(windowTitle().toStdString(), folder_->text().toStdString());
    if (folder) folder_->setText(QString::fromStdString(*folder));
}

bool CDlgBatchExport::startExport() {
    const std::string folder = folder_->text().trimmed().toStdString();
    // A blank folder or a run already in progress starts nothing.
    if (folder.empty() || running()) return false;
    start_->setEnabled(false);
    format_->setEnabled(false);
    folder_->setEnabled(false);
    outcomes_->clear();
    results_.clear();
    // A new host and composer are made for each run; the old ones are replaced only after the
    // previous thread was joined, since running() is false here.
    host_ = std::make_unique<Host>(this);
    composer_ = std::make_unique<OverlayComposer>(app_.texts);
    composer_->setDisplayFormat(app_.settings.display);
    composer_->setGaugesShown(app_.settings.gauges);
    // The format is taken from the combo's index, so the item order above must match BatchFormat's
    // order.
    const BatchOptions options{.format = BatchFormat(format_->currentIndex()),
                               .outFolder = folder,
                               .composer = composer_.get()};
    // The jobs load entries into a session of their own, with settings of their own.
    const std::string programFolder = app_.programFolder;
    // The worker gets this run's host as a raw pointer; host_ keeps owning it until the next run
    // or the dialog's end.
    worker_ = std::thread([this, options, programFolder, host = host_.get()] {
        AppContext app;
        AppContext::initialise(app, programFolder);
        HeadlessCard card(app, cardFolder_);
        std::vector<BatchResult> results;
        // When the card cannot be opened, the result list stays empty and the summary shows zero
        // counts.
        if (card.opened()) results = BatchExport(card, app, options).run(entries_, *host);
        const bool cancelled = host->cancelRequested();
        // Posted after every job report to the same dialog, so all results have arrived in order
        // by the time jobsEnded runs.
        host->post([cancelled](CDlgBatchExport& d) { d.jobsEnded(cancelled); });
    });
    return true;
}

void CDlgBatchExport::jobStarted(int index, int count) {
    overallBar_->setValue(index);
    // A range of 0 to 0 shows a busy bar until the job reports a range of its own.
    jobBar_->setRange(0, 0);
    jobLabel_->setText(
        QString::fromStdString(std::to_string(index + 1) + " / " + std::to_string(count)));
}

void CDlgBatchExport::jobFinished(const BatchResult& result) {
    results_.push_back(result);
    // kStates is indexed by BatchState's value, in the same order batchSummary counts.
    static const char* kStates[] = {"written", "skipped", "failed", "cancelled"};
    std::string line = fileNameOf(result.output) + ": " + kStates[int(result.state)];
    if (!result.reason.empty()) line += ": " + result.reason;
    outcomes_->addItem(QString::fromStdString(line));
    overallBar_->setValue(int(results_.size()));
}

void CDlgBatchExport::jobsEnded(bool cancelled) {
    // The worker posted this as its last step, so the join only waits for the thread to return.
    if (worker_.joinable()) worker_.join();
    jobBar_->setRange(0, 1);
    jobBar_->setValue(1);
    summary_->setText(QString::fromStdString(batchSummary(results_, cancelled)));
    // Cancel becomes Close after a run; since running() is now false, reject closes the dialog.
    cancel_->setText(QString::fromStdString(app_.texts.text("GUI", "Close", "Close")));
    start_->setEnabled(true);
    format_->setEnabled(true);
    folder_->setEnabled(true);
}

void CDlgBatchExport::reject() {
    // During a run a close only asks for cancel; the dialog stays until jobsEnded has joined the
    // thread.
    if (running()) {
        host_->requestCancel();
        return;
    }
    QDialog::reject();
}

}  // namespace dl

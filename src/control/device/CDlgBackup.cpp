/*
 * Lets the user pick which kinds of recordings to back up and where, shows their size, and runs
 * runBackupFlow on a QThread with progress relayed through DialogWorkerHost. The boxes are seeded
 * from the file-list selection, and checkedSelection turns the current ticks into the selection
 * used for both the size line and the copy. start creates the worker, and finish runs on the GUI
 * thread when the worker ends, deletes it and publishes the outcome. While a worker exists,
 * closing is refused and destruction cancels and waits.
 */
#include "control/device/CDlgBackup.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "control/device/DialogParts.h"
#include "control/device/DialogWorkerHost.h"

namespace dl {

CDlgBackup::CDlgBackup(AppContext& app, std::string cardFolder, BackupSelection selection,
                       Prompts& prompts, QWidget* parent)
    : QDialog(parent),
      app_(app),
      texts_(app.texts),
      prompts_(prompts),
      cardFolder_(std::move(cardFolder)),
      selection_(std::move(selection)),
      host_(new DialogWorkerHost(this)) {
    // Only the Backup All box sets "all"; the value passed in is dropped.
    selection_.all = false;
    setWindowTitle(qs(texts_.gui("Backup", "Backup")));
    auto* layout = new QVBoxLayout(this);
    const std::pair<const char*, const char*> kindTexts[] = {{"SelectedEvent", "Selected Event"},
                                                             {"SelectedNormal", "Selected Normal"},
                                                             {"SelectedMemo", "Selected Memo"},
                                                             {"SelectedLog", "Selected Log"}};
    // The kinds of which rows are ticked in the file list are ticked here too: what the user
    // picked is what Start copies.
    const bool picked[] = {!selection_.events.empty(), !selection_.normals.empty(),
                           !selection_.memos.empty(), !selection_.logs.empty()};
    auto* boxes = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        kinds_[i] = new QCheckBox(qs(texts_.gui(kindTexts[i].first, kindTexts[i].second)), this);
        kinds_[i]->setChecked(picked[i]);
        // The kinds form a 2x2 grid with index i at row i/2, column i%2, and Backup All sits alone
        // on row 2.
        boxes->addWidget(kinds_[i], i / 2, i % 2);
    }
    all_ = new QCheckBox(qs(texts_.gui("BackupAll", "Backup All")), this);
    boxes->addWidget(all_, 2, 0);
    layout->addLayout(boxes);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(qs(texts_.gui("BackupFolder", "Backup Folder")), this));
    folder_ = new QLineEdit(qs(app.settings.backupFolder), this);
    folderRow->addWidget(folder_, 1);
    browse_ = new QPushButton(qs(texts_.gui("Browse", "Browse")), this);
    folderRow->addWidget(browse_);
    layout->addLayout(folderRow);

    sizeLine_ = new QLabel(this);
    layout->addWidget(sizeLine_);
    progress_ = new QProgressBar(this);
    progress_->setValue(0);
    layout->addWidget(progress_);

    RunButtons buttons = addRunButtons(this, layout, texts_);
    start_ = buttons.start;
    cancel_ = buttons.cancel;
    close_ = buttons.close;

    for (QCheckBox* box : {kinds_[0], kinds_[1], kinds_[2], kinds_[3], all_})
        connect(box, &QCheckBox::toggled, this, &CDlgBackup::updateSizeLine);
    connect(browse_, &QPushButton::clicked, this, &CDlgBackup::browse);
    connect(start_, &QPushButton::clicked, this, &CDlgBackup::start);
    // Cancel only raises the host's flag, and the running flow decides when to stop.
    connect(cancel_, &QPushButton::clicked, this, [this] { host_->requestCancel(); });
    connect(close_, &QPushButton::clicked, this, &CDlgBackup::reject);
    connect(host_, &DialogWorkerHost::progressRange, progress_, &QProgressBar::setRange);
    connect(host_, &DialogWorkerHost::progressPos, progress_, &QProgressBar::setValue);
    // The copy's end fills the bar before its message is shown over it (a cancelled one
    // empties it).
    connect(host_, &DialogWorkerHost::workerFinished, progress_, [this](int code) {
        progress_->setValue(code == 0 ? progress_->maximum() : progress_->minimum());
    });
    // The first size line reflects the seeded ticks.
    updateSizeLine();
}

CDlgBackup::~CDlgBackup() {
    // The worker's lambda uses this and host_, so they must outlive the thread; cancel first, then
    // wait.
    if (worker_) {
        host_->requestCancel();
        worker_->wait();
    }
}

BackupSelection CDlgBackup::checkedSelection() const {
    BackupSelection checked;
    checked.all = all_->isChecked();
    // All overrides the kind boxes, and their lists are not copied.
    if (checked.all) return checked;
    if (kinds_[0]->isChecked()) checked.events = selection_.events;
    if (kinds_[1]->isChecked()) checked.normals = selection_.normals;
    if (kinds_[2]->isChecked()) checked.memos = selection_.memos;
    if (kinds_[3]->isChecked()) checked.logs = selection_.logs;
    return checked;
}

void CDlgBackup::updateSizeLine() {
    BackupSelection checked = checkedSelection();
    uint64_t bytes = 0;
    if (checked.all) {
        // The whole card is planned once and cached, while per-kind totals are planned again on
        // every toggle. Nothing ticked shows 0 bytes without planning.
        if (!allBytes_) allBytes_ = backupSizeBytes(planBackup(cardFolder_, checked));
        bytes = *allBytes_;
    } else if (!checked.empty()) {
        bytes = backupSizeBytes(planBackup(cardFolder_, checked));
    }
    sizeLine_->setText(qs(backupSizeLine(texts_, bytes)));
}

void CDlgBackup::browse() {
    std::optional<std::string> folder = prompts_.chooseFolder(
        TextRef{"GUI", "BackupFolder", "Backup Folder"}, folder_->text().toStdString());
    if (folder) folder_->setText(qs(*folder));
}

void CDlgBackup::setRunning(bool running) {
    for (QCheckBox* box : {kinds_[0], kinds_[1], kinds_[2], kinds_[3], all_})
        box->setEnabled(!running);
    folder_->setEnabled(!running);
    browse_->setEnabled(!running);
    start_->setEnabled(!running);
    close_->setEnabled(!running);
    cancel_->setEnabled(running);
}

void CDlgBackup::start() {
    // A second Start while copying is ignored.
    if (worker_) return;
    std::string folder = folder_->text().trimmed().toStdString();
    BackupSelection checked = checkedSelection();
    // The folder is saved only when there is something to copy and the field is not blank.
    if (!checked.empty() && !folder.empty()) app_.settings.setBackupFolder(folder);
    // Clearing the flag keeps an earlier Cancel from stopping the new run.
    host_->cancelFlag() = 0;
    outcome_.reset();
    setRunning(true);
    // folder and checked are copied into the lambda. workerOutcome_ is written on the worker
    // thread and read in finish only after wait.
    worker_ = QThread::create([this, folder, checked] {
        workerOutcome_ = runBackupFlow(cardFolder_, folder, checked, prompts_, texts_, *host_);
    });
    connect(worker_, &QThread::finished, this, &CDlgBackup::finish);
    worker_->start();
}

void CDlgBackup::finish() {
    // Waiting ensures the thread has ended before it is deleted and its outcome is read.
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    setRunning(false);
    outcome_ = workerOutcome_;
    // A finished backup shows a full bar under its message; any other end none.
    progress_->setValue(*outcome_ == BackupOutcome::Done ? progress_->maximum()
                                                         : progress_->minimum());
    // A missing folder puts the focus on the folder field for correction.
    if (*outcome_ == BackupOutcome::FolderMissing) folder_->setFocus();
    emit runEnded(int(*outcome_));
}

void CDlgBackup::reject() {
    // The dialog stays while a copy runs; Cancel stops it after the current file.
    if (worker_) return;
    QDialog::reject();
}

}  // namespace dl

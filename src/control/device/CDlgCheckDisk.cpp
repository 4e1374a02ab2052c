/*
 * Lists the removable cards that have a FAT file system and runs CheckDisk::run on the chosen one
 * in a QThread, showing the percent and phase text relayed by DialogWorkerHost. start builds a
 * fresh CheckDisk and worker, and finish, on the GUI thread, deletes the worker, reports the
 * result through prompts_ and closes the dialog on success. Cancel is refused while the check is
 * repairing, and closing is refused while anything runs.
 */
#include "control/device/CDlgCheckDisk.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "control/device/DialogParts.h"
#include "control/device/DialogWorkerHost.h"
#include "device/DeviceTexts.h"

namespace dl {

CDlgCheckDisk::CDlgCheckDisk(const LanguageTable& texts, RemovableCards& cards, Prompts& prompts,
                             const std::string& preferredDevice, QWidget* parent)
    : QDialog(parent),
      texts_(texts),
      cards_(cards),
      prompts_(prompts),
      host_(new DialogWorkerHost(this)) {
    DeviceTexts device(texts);
    setWindowTitle(qs(CheckDisk::title(texts)));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    cardList_ = new QComboBox(this);
    cardList_->setObjectName("checkDiskCards");
    // Only FAT cards are kept, and they are added to the list in the same order, so a list index
    // is also an index into found_, which start relies on.
    for (const RemovableCard& card : cards_.list())
        if (card.isFat()) found_.push_back(card);
    for (const RemovableCard& card : found_)
        cardList_->addItem(qs(card.description()), qs(card.device));
    // The preferred card is preselected by its device string, held as item data; otherwise the
    // first card stays current.
    if (auto preferred = findCard(found_, preferredDevice))
        cardList_->setCurrentIndex(cardList_->findData(qs(preferred->device)));
    form->addRow(qs(device.gui("DiskDrive", "Drive")), cardList_);
    layout->addLayout(form);
    phase_ = new QLabel(this);
    phase_->setObjectName("checkDiskPhase");
    // With no card found, the message is shown here and Start stays disabled.
    if (found_.empty())
        phase_->setText(qs(device.gui("NoRemovableCard",
                                      "No removable card with a FAT file "
                                      "system was found.")));
    layout->addWidget(phase_);
    auto* progressRow = new QHBoxLayout;
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 100);
    progress_->setTextVisible(false);
    percent_ = new QLabel(this);
    progressRow->addWidget(progress_, 1);
    progressRow->addWidget(percent_);
    layout->addLayout(progressRow);
    RunButtons buttons = addRunButtons(this, layout, device);
    start_ = buttons.start;
    cancel_ = buttons.cancel;
    close_ = buttons.close;
    start_->setEnabled(!found_.empty());

    connect(start_, &QPushButton::clicked, this, &CDlgCheckDisk::start);
    connect(cancel_, &QPushButton::clicked, this, &CDlgCheckDisk::cancel);
    connect(close_, &QPushButton::clicked, this, &CDlgCheckDisk::reject);
    // The bar's own text is hidden, so the percent is shown in the label beside it.
    connect(host_, &DialogWorkerHost::progressPos, this, [this](int percent) {
        progress_->setValue(percent);
        percent_->setText(QString::asprintf("%d", percent));
    });
    connect(host_, &DialogWorkerHost::statusText, phase_, &QLabel::setText);
}

CDlgCheckDisk::~CDlgCheckDisk() {
    if (worker_) {
        host_->requestCancel();
        worker_->wait();
    }
}

void CDlgCheckDisk::setRunning(bool running) {
    cardList_->setEnabled(!running);
    start_->setEnabled(!running && !found_.empty());
    close_->setEnabled(!running);
    cancel_->setEnabled(running);
}

void CDlgCheckDisk::start() {
    int index = cardList_->currentIndex();
    // Nothing happens while running or when no card is selected (index -1).
    if (worker_ || index < 0 || size_t(index) >= found_.size()) return;
    RemovableCard card = found_[size_t(index)];
    host_->cancelFlag() = 0;
    result_.reset();
    setRunning(true);
    // Each run gets a new CheckDisk, kept in check_ so that cancel can ask its phase during the
    // run.
    check_ = std::make_unique<CheckDisk>(texts_, cards_);
    worker_ = QThread::create([this, card] { workerResult_ = check_->run(card, *host_); });
    connect(worker_, &QThread::finished, this, &CDlgCheckDisk::finish);
    worker_->start();
}

void CDlgCheckDisk::cancel() {
    if (!worker_) return;
    if (check_ && check_->phase() == CheckDiskPhase::Repair) {
        // The repair is not interrupted; the run ends when it does.
        prompts_.tell(Tone::Information, CheckDisk::title(texts_),
                      TextRef{"Message", "CheckDiskWait",
                              "The card is being repaired. Stopping now could damage it; please "
                              "wait until the repair ends."});
        return;
    }
    host_->requestCancel();
}

void CDlgCheckDisk::finish() {
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    // The result is read only after wait in finish, so the worker's write is complete.
    result_ = workerResult_;
    setRunning(false);
    emit runEnded(int(result_->status));
    std::string text = result_->message;
    // The detail, when present, follows the message on its own line.
    if (!result_->detail.empty()) text += "\n" + result_->detail;
    prompts_.tell(result_->status == CheckDiskStatus::Success ? Tone::Information : Tone::Warning,
                  CheckDisk::title(texts_), PromptText::formatted(result_->messageKey, text));
    // Success closes the dialog. Any other end keeps it open with the progress cleared, so the
    // user can start again.
    if (result_->status == CheckDiskStatus::Success) {
        accept();
        return;
    }
    progress_->setValue(0);
    percent_->clear();
}

void CDlgCheckDisk::reject() {
    // A running check is stopped with Cancel, not by closing the dialog.
    if (worker_) return;
    QDialog::reject();
}

}  // namespace dl

/*
 * Builds the card initialisation dialog and runs initialiseCard on a fresh QThread for each Start.
 * The selected row picks a copy of one card from found_, and the two check boxes become
 * CardInitOptions. The worker stores its result in workerOutcome_, which finish copies into
 * outcome_ on the dialog's thread once the thread's finished signal arrives. DialogWorkerHost
 * carries the cancel request to the worker and brings progress and status text back. A non-null
 * worker_ means a run is in progress, and start, reject and the destructor all test it.
 */
#include "control/device/CDlgFormatSD.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "control/device/DialogParts.h"
#include "control/device/DialogWorkerHost.h"
#include "control/device/GuiThreadRecordedData.h"

namespace dl {

// recordedData_ is built from services_.recordedData, so services_ must stay declared before
// recordedData_. found_ is a one-time snapshot of cards.list(), so a card inserted later needs a
// new dialog.
CDlgFormatSD::CDlgFormatSD(RemovableCards& cards, const std::string& preferredCard,
                           CardInitContext context, FormatDialogServices services, QWidget* parent)
    : QDialog(parent),
      cards_(cards),
      found_(cards.list()),
      context_(std::move(context)),
      services_(std::move(services)),
      host_(new DialogWorkerHost(this)),
      recordedData_(new GuiThreadRecordedData(services_.recordedData, this)) {
    const DeviceTexts& texts = services_.texts;
    setWindowTitle(qs(texts.gui("FormatSDCard", "Format SD Card")));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    cardList_ = new QComboBox(this);
    cardList_->setObjectName("formatCards");
    // The device string rides along as item data, so findData can select by device, and each row
    // index matches the same position in found_.
    for (const RemovableCard& card : found_)
        cardList_->addItem(qs(card.description()), qs(card.device));
    // When no preferred card matches, the first card stays selected, since the first addItem made
    // it current.
    if (auto preferred = findCard(found_, preferredCard))
        cardList_->setCurrentIndex(cardList_->findData(qs(preferred->device)));
    form->addRow(qs(texts.gui("Drive", "Drive : ")), cardList_);
    layout->addLayout(form);
    layout->addWidget(new QLabel(qs(texts.gui("FileSystem", "File System : FAT32")), this));
    quick_ = new QCheckBox(qs(texts.gui("QuickFormat", "Quick Format")), this);
    keepSettings_ =
        new QCheckBox(qs(texts.gui("BackupConfigFile", "Backup configuration file")), this);
    layout->addWidget(quick_);
    layout->addWidget(keepSettings_);

    phase_ = new QLabel(this);
    phase_->setObjectName("formatPhase");
    layout->addWidget(phase_);
    auto* progressRow = new QHBoxLayout;
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    percent_ = new QLabel("0", this);
    progressRow->addWidget(progress_, 1);
    progressRow->addWidget(percent_);
    layout->addLayout(progressRow);

    RunButtons buttons = addRunButtons(this, layout, texts);
    start_ = buttons.start;
    cancel_ = buttons.cancel;
    close_ = buttons.close;
    // Index 1 puts the notice right after the form. setRunning keeps Start disabled afterwards
    // through its found_.empty() test.
    if (found_.empty()) {
        auto* none =
            new QLabel(qs(texts.gui("NoRemovableCard", "No removable card was found.")), this);
        none->setObjectName("noCardFound");
        layout->insertWidget(1, none);
        start_->setEnabled(false);
    }

    connect(start_, &QPushButton::clicked, this, &CDlgFormatSD::start);
    // Cancel only raises the host's request; the worker decides when it stops.
    connect(cancel_, &QPushButton::clicked, this, [this] { host_->requestCancel(); });
    connect(close_, &QPushButton::clicked, this, &CDlgFormatSD::reject);
    connect(host_, &DialogWorkerHost::progressPos, this, &CDlgFormatSD::showProgress);
    connect(host_, &DialogWorkerHost::statusText, phase_, &QLabel::setText);
}

CDlgFormatSD::~CDlgFormatSD() {
    // The worker's lambda captures this, so the thread must be stopped and joined before the
    // members it uses are destroyed.
    if (worker_) {
        host_->requestCancel();
        worker_->wait();
    }
}

void CDlgFormatSD::showProgress(int percent) {
    progress_->setValue(percent);
    percent_->setText(QString::asprintf("%d", percent));
}

void CDlgFormatSD::setRunning(bool running) {
    cardList_->setEnabled(!running);
    quick_->setEnabled(!running);
    keepSettings_->setEnabled(!running);
    start_->setEnabled(!running && !found_.empty());
    close_->setEnabled(!running);
    cancel_->setEnabled(running);
}

void CDlgFormatSD::start() {
    int index = cardList_->currentIndex();
    // Ignores a second Start while a run exists, and also index -1, which an empty list gives.
    if (worker_ || index < 0 || size_t(index) >= found_.size()) return;
    RemovableCard card = found_[size_t(index)];
    CardInitOptions options{quick_->isChecked(), keepSettings_->isChecked()};
    // Clears a cancel left from an earlier run, which would otherwise stop this run at once.
    host_->cancelFlag() = 0;
    outcome_.reset();
    showProgress(0);
    setRunning(true);
    // The new card folder reaches the caller on the dialog's thread.
    auto cardFolderChanged = [this](const std::string& folder) {
        // With this as the context object, the call is queued to the dialog's thread when made
        // from the worker, so the caller's callback never runs on the worker.
        QMetaObject::invokeMethod(this, [this, folder] {
            if (services_.cardFolderChanged) services_.cardFolderChanged(folder);
        });
    };
    worker_ = QThread::create([this, card, options, cardFolderChanged] {
        CardInitServices services{services_.prompts, services_.texts, *recordedData_, *host_,
                                  cardFolderChanged};
        // Written only here, on the worker; finish reads it after the thread has finished.
        workerOutcome_ = initialiseCard(card, cards_, options, context_, services);
    });
    connect(worker_, &QThread::finished, this, &CDlgFormatSD::finish);
    worker_->start();
}

void CDlgFormatSD::finish() {
    // wait makes sure the thread has fully returned before it is deleted. runEnded fires before
    // accept, so listeners see the outcome while the dialog is still open. Any outcome other than
    // Done leaves the dialog open with the bar back at 0 for another try.
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    outcome_ = workerOutcome_;
    setRunning(false);
    emit runEnded(int(*outcome_));
    if (*outcome_ == InitOutcome::Done) {
        showProgress(100);
        accept();
        return;
    }
    showProgress(0);
}

void CDlgFormatSD::reject() {
    // A running format is stopped with Cancel, not by closing the dialog.
    if (worker_) return;
    QDialog::reject();
}

}  // namespace dl

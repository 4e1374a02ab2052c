/*
 * Builds the card test dialog over the removable cards listed once at construction, and runs the
 * chosen card's test on a QThread so the dialog stays responsive. Start copies the selected card
 * and the whole-card choice, clears the last result and locks the controls. The worker writes its
 * outcome and report into members that only finish reads, after the thread has ended. The host's
 * progress and status signals drive the bar and the phase label during the run. Closing is refused
 * while a worker exists, and the destructor cancels and waits for it.
 */
#include "control/device/CDlgTestCard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "control/device/DialogParts.h"
#include "control/device/DialogWorkerHost.h"

namespace dl {

CDlgTestCard::CDlgTestCard(const LanguageTable& texts, RemovableCards& cards, Prompts& prompts,
                           const std::string& preferredCard, QWidget* parent)
    : QDialog(parent),
      texts_(texts),
      cards_(cards),
      prompts_(prompts),
      found_(cards.list()),
      host_(new DialogWorkerHost(this)) {
    setWindowTitle(qs(texts_.gui("TestCard", "Test Card")));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    cardList_ = new QComboBox(this);
    cardList_->setObjectName("testCardCards");
    for (const RemovableCard& card : found_)
        cardList_->addItem(qs(card.description()), qs(card.device));
    // When the preferred card is not among those found, the combo keeps its first entry, or index
    // -1 when there are no cards.
    if (auto preferred = findCard(found_, preferredCard))
        cardList_->setCurrentIndex(cardList_->findData(qs(preferred->device)));
    form->addRow(qs(texts_.gui("Drive", "Drive : ")), cardList_);
    layout->addLayout(form);
    whole_ = new QCheckBox(
        qs(texts_.gui("TestCardWholeBox", "Test the whole card (erases everything on it)")), this);
    layout->addWidget(whole_);
    phase_ = new QLabel(this);
    phase_->setObjectName("testCardPhase");
    if (found_.empty())
        phase_->setText(qs(texts_.gui("NoRemovableCard", "No removable card was found.")));
    layout->addWidget(phase_);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 200);
    progress_->setValue(0);
    layout->addWidget(progress_);
    result_ = new QLabel(this);
    result_->setObjectName("testCardResult");
    result_->setWordWrap(true);
    result_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(result_);
    RunButtons buttons = addRunButtons(this, layout, texts_);
    start_ = buttons.start;
    cancel_ = buttons.cancel;
    close_ = buttons.close;
    // With no cards Start stays disabled, and setRunning keeps it that way after each run.
    start_->setEnabled(!found_.empty());

    connect(start_, &QPushButton::clicked, this, &CDlgTestCard::start);
    // Cancel only asks the host to stop; the run still ends through finish when the thread
    // returns.
    connect(cancel_, &QPushButton::clicked, this, [this] { host_->requestCancel(); });
    connect(close_, &QPushButton::clicked, this, &CDlgTestCard::reject);
    connect(host_, &DialogWorkerHost::progressPos, progress_, &QProgressBar::setValue);
    connect(host_, &DialogWorkerHost::statusText, phase_, &QLabel::setText);
}

// Waiting here keeps the worker from writing workerOutcome_ and report_ after the dialog's members
// are gone.
CDlgTestCard::~CDlgTestCard() {
    if (worker_) {
        host_->requestCancel();
        worker_->wait();
    }
}

void CDlgTestCard::setRunning(bool running) {
    cardList_->setEnabled(!running);
    whole_->setEnabled(!running);
    start_->setEnabled(!running && !found_.empty());
    close_->setEnabled(!running);
    cancel_->setEnabled(running);
}

void CDlgTestCard::start() {
    int index = cardList_->currentIndex();
    // Refuses a second start while a worker exists, and an index outside found_, such as -1 on an
    // empty list.
    if (worker_ || index < 0 || size_t(index) >= found_.size()) return;
    // The card is copied by value into the worker, so later changes to the combo cannot reach the
    // running test.
    RemovableCard card = found_[size_t(index)];
    bool full = whole_->isChecked();
    // The cancel flag is cleared so that a cancel from the previous run does not stop this one at
    // once.
    host_->cancelFlag() = 0;
    outcome_.reset();
    result_->clear();
    progress_->setValue(0);
    setRunning(true);
    worker_ = QThread::create([this, card, full] {
        workerOutcome_ = runCardTest(card, cards_, full, prompts_, texts_, *host_, report_);
    });
    // finished is delivered on the dialog's thread, where finish reads the worker's results.
    connect(worker_, &QThread::finished, this, &CDlgTestCard::finish);
    worker_->start();
}

void CDlgTestCard::finish() {
    // The wait ensures the thread has fully returned before it is deleted and before
    // workerOutcome_ is read.
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    outcome_ = workerOutcome_;
    setRunning(false);
    // Only a pass or a fail has a report to summarise; any other outcome just resets the bar.
    if (*outcome_ == CardTestOutcome::Passed || *outcome_ == CardTestOutcome::Failed)
        result_->setText(qs(cardTestSummary(texts_, report_)));
    else
        progress_->setValue(0);
    // The outcome is sent as its integer value.
    emit runEnded(int(*outcome_));
}

void CDlgTestCard::reject() {
    // A running test is stopped with Cancel, not by closing the dialog.
    if (worker_) return;
    QDialog::reject();
}

}  // namespace dl

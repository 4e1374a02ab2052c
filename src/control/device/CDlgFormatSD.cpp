#include "control/device/CDlgFormatSD.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "control/device/DialogParts.h"
#include "control/device/DialogWorkerHost.h"
#include "control/device/GuiThreadRecordedData.h"

namespace dl {

CDlgFormatSD::CDlgFormatSD(const std::string& target, CardInitContext context,
                           FormatDialogServices services, QWidget* parent)
    : QDialog(parent),
      context_(std::move(context)),
      services_(std::move(services)),
      host_(new DialogWorkerHost(this)),
      recordedData_(new GuiThreadRecordedData(services_.recordedData, this)) {
    const DeviceTexts& texts = services_.texts;
    setWindowTitle(qs(texts.gui("FormatSDCard", "Format SD Card")));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    drive_ = new QLineEdit(qs(target), this);
    form->addRow(qs(texts.gui("Drive", "Drive : ")), drive_);
    layout->addLayout(form);
    layout->addWidget(new QLabel(qs(texts.gui("FileSystem", "File System : FAT32")), this));
    quick_ = new QCheckBox(qs(texts.gui("QuickFormat", "Quick Format")), this);
    keepSettings_ =
        new QCheckBox(qs(texts.gui("BackupConfigFile", "Backup configuration file")), this);
    layout->addWidget(quick_);
    layout->addWidget(keepSettings_);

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

    connect(start_, &QPushButton::clicked, this, &CDlgFormatSD::start);
    connect(cancel_, &QPushButton::clicked, this, [this] { host_->requestCancel(); });
    connect(close_, &QPushButton::clicked, this, &CDlgFormatSD::reject);
    connect(host_, &DialogWorkerHost::progressPos, this, &CDlgFormatSD::showProgress);
}

CDlgFormatSD::~CDlgFormatSD() {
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
    drive_->setEnabled(!running);
    quick_->setEnabled(!running);
    keepSettings_->setEnabled(!running);
    start_->setEnabled(!running);
    close_->setEnabled(!running);
    cancel_->setEnabled(running);
}

void CDlgFormatSD::start() {
    if (worker_) return;
    std::string target = drive_->text().trimmed().toStdString();
    CardInitOptions options{quick_->isChecked(), keepSettings_->isChecked()};
    host_->cancelFlag() = 0;
    outcome_.reset();
    showProgress(0);
    setRunning(true);
    // The new card folder reaches the caller on the dialog's thread.
    auto cardFolderChanged = [this](const std::string& folder) {
        QMetaObject::invokeMethod(this, [this, folder] {
            if (services_.cardFolderChanged) services_.cardFolderChanged(folder);
        });
    };
    worker_ = QThread::create([this, target, options, cardFolderChanged] {
        CardInitServices services{services_.questions, services_.texts, services_.devices,
                                  *recordedData_,      *host_,          cardFolderChanged};
        workerOutcome_ = initialiseCard(target, options, context_, services);
    });
    connect(worker_, &QThread::finished, this, &CDlgFormatSD::finish);
    worker_->start();
}

void CDlgFormatSD::finish() {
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

/*
 * Plays sound through Qt Multimedia on a thread of its own. open starts a QThread with a context
 * object living on it and, waiting until it is done, creates there a QAudioSink that pulls from a
 * PcmQueue. write appends copies of buffers to that queue from the player's thread; the device's
 * reads count consumed bytes and report each buffer read whole. playedSamples asks the device for
 * its processed time on its thread and caps it by what was consumed. makeSystemAudioSink returns
 * the PulseAudio sink, or a NullAudioSink without a Qt application.
 */
#include "codec/qt/QtAudioSink.h"

#include "codec/qt/PulseAudioSink.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace dl {

// The buffers written by the player, read by the QAudioSink on the sink's thread.
class PcmQueue : public QIODevice {
  public:
    PcmQueue(AudioSink::BufferDone done, std::atomic<int64_t>& consumedBytes, QObject* parent)
        : QIODevice(parent), done_(std::move(done)), consumedBytes_(consumedBytes) {}

    void append(const int16_t* samples, size_t count) {
        {
            std::lock_guard lock(mutex_);
            const auto* bytes = reinterpret_cast<const char*>(samples);
            buffers_.emplace_back(bytes, bytes + count * sizeof(int16_t));
        }
        // Queued onto the queue's own thread, so the QAudioSink living there wakes and pulls the
        // new data.
        QMetaObject::invokeMethod(
            this, [this] { emit readyRead(); }, Qt::QueuedConnection);
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override {
        std::lock_guard lock(mutex_);
        qint64 total = 0;
        for (const auto& buffer : buffers_)
            total += static_cast<qint64>(buffer.size());
        // Queued bytes, less what was already read of the front buffer, plus QIODevice's own
        // buffered bytes.
        return total - static_cast<qint64>(readOffset_) + QIODevice::bytesAvailable();
    }

  protected:
    // Runs on the sink's thread; copies across buffers until maxBytes is reached or the queue is
    // empty, and returns 0 rather than blocking when nothing is queued.
    qint64 readData(char* data, qint64 maxBytes) override {
        qint64 copied = 0;
        int finished = 0;
        {
            std::lock_guard lock(mutex_);
            while (copied < maxBytes && !buffers_.empty()) {
                const std::vector<char>& front = buffers_.front();
                const size_t take =
                    std::min(front.size() - readOffset_, static_cast<size_t>(maxBytes - copied));
                std::memcpy(data + copied, front.data() + readOffset_, take);
                copied += static_cast<qint64>(take);
                readOffset_ += take;
                if (readOffset_ == front.size()) {
                    buffers_.pop_front();
                    readOffset_ = 0;
                    ++finished;
                }
            }
        }
        // Counted and reported outside the lock, so a done_ that writes again does not wait on
        // this mutex.
        consumedBytes_ += copied;
        for (int i = 0; i < finished; ++i)
            done_();
        return copied;
    }
    // The device only reads from the queue; writes through QIODevice fail.
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    AudioSink::BufferDone done_;
    std::atomic<int64_t>& consumedBytes_;  // read by the device, counted for playedSamples()
    mutable std::mutex mutex_;             // protects the buffers: written by the player's thread
    std::deque<std::vector<char>> buffers_;
    size_t readOffset_ = 0;
};

QtAudioSink::QtAudioSink() = default;

QtAudioSink::~QtAudioSink() {
    close();
}

bool QtAudioSink::open(const AudioFormat& format, BufferDone onBufferDone) {
    close();
    if (!QCoreApplication::instance()) return false;
    // The thread runs before the context moves to it, so the blocking call below has an event loop
    // to run in.
    thread_ = std::make_unique<QThread>();
    thread_->start();
    context_ = new QObject;
    context_->moveToThread(thread_.get());
    bool started = false;
    // Blocking queued: the lambda runs on the sink's thread while this one waits, so capturing
    // locals and format by reference holds.
    QMetaObject::invokeMethod(
        context_,
        [&] {
            const QAudioDevice device = QMediaDevices::defaultAudioOutput();
            if (device.isNull()) return;
            QAudioFormat wanted;
            wanted.setSampleRate(format.samplesPerSecond);
            wanted.setChannelCount(format.channels);
            wanted.setSampleFormat(QAudioFormat::Int16);
            // Reset on the sink's thread before the sink starts reading.
            consumedBytes_ = 0;
            channels_ = format.channels;
            samplesPerSecond_ = format.samplesPerSecond;
            queue_ = new PcmQueue(std::move(onBufferDone), consumedBytes_, context_);
            queue_->open(QIODevice::ReadOnly);
            sink_ = new QAudioSink(device, wanted, context_);
            // bytesForDuration turns kDeviceBufferMs into a byte count of this format.
            sink_->setBufferSize(wanted.bytesForDuration(qint64(kDeviceBufferMs) * 1000));
            sink_->start(queue_);
            // Counts as started only with no error and a state other than stopped.
            started = sink_->error() == QAudio::NoError && sink_->state() != QAudio::StoppedState;
        },
        Qt::BlockingQueuedConnection);
    if (!started) close();
    return started;
}

bool QtAudioSink::write(const int16_t* samples, size_t sampleCount) {
    if (!queue_) return false;
    // True once queued; whether it was heard shows only in playedSamples.
    queue_->append(samples, sampleCount);
    return true;
}

void QtAudioSink::close() {
    if (!thread_) return;
    QMetaObject::invokeMethod(
        context_,
        [this] {
            if (sink_) sink_->stop();
            // The sink and the queue are children of the context, so deleting it on its own thread
            // removes both.
            delete context_;  // with the sink and the queue
        },
        Qt::BlockingQueuedConnection);
    // Cleared after the blocking call returns; the thread is then quit and joined.
    context_ = nullptr;
    sink_ = nullptr;
    queue_ = nullptr;
    thread_->quit();
    thread_->wait();
    thread_.reset();
}

int64_t QtAudioSink::playedSamples() const {
    if (!context_) return -1;
    qint64 processedUs = 0;
    // The device is asked on its own thread: its position is not safe to read from another.
    QMetaObject::invokeMethod(
        context_, [&] { processedUs = sink_ ? sink_->processedUSecs() : 0; },
        QThread::currentThread() == thread_.get() ? Qt::DirectConnection
                                                  : Qt::BlockingQueuedConnection);
    // Samples per channel the device took: 19200 bytes in stereo are 4800.
    const int64_t taken =
        consumedBytes_.load() / int64_t(sizeof(int16_t)) / std::max(channels_.load(), 1);
    // 100000 µs at 48000 samples per second gives 4800; the result is capped between zero and what
    // was taken.
    const int64_t played = int64_t(processedUs) * samplesPerSecond_.load() / 1000000;
    return std::clamp<int64_t>(played, 0, taken);
}

bool systemAudioOutputAvailable() {
    // Needs both a Qt application and a default output device.
    return QCoreApplication::instance() && !QMediaDevices::defaultAudioOutput().isNull();
}

std::unique_ptr<AudioSink> makeSystemAudioSink() {
    if (!QCoreApplication::instance()) return std::make_unique<NullAudioSink>();
    return std::make_unique<PulseAudioSink>();
}

}  // namespace dl

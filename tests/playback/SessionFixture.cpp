/*
 * Keeps what the session hands each pane, and drives a session over a card on a virtual clock.
 * tick moves the clock, the session, the drive's sink and the pictures, in that order.
 */
#include "SessionFixture.h"

namespace dl::test {

namespace {

// Computes FNV-1a 64-bit over width*3 bytes of each row, skipping padding, so the row stride does
// not change the digest.
uint64_t digestOf(const PaneFrame& frame) {
    uint64_t digest = 1469598103934665603ull;
    for (int y = 0; y < frame.height; ++y) {
        const uint8_t* row = frame.bgr + size_t(y) * frame.rowBytes;
        for (size_t x = 0; x < size_t(frame.width) * 3; ++x)
            digest = (digest ^ row[x]) * 1099511628211ull;
    }
    return digest;
}

}  // namespace

void RecordingPanes::showFrame(const PaneFrame& frame) {
    ShownPane& pane = panes.at(size_t(frame.channel));
    pane.picture = true;
    pane.stamp = samplecard::readPictureStamp(frame.bgr, frame.width, frame.height, frame.rowBytes);
    pane.frame = frame;
    // The stored copy keeps no pointer into the caller's pixel buffer.
    pane.frame.bgr = nullptr;
    pane.digest = digestOf(frame);
}

void RecordingPanes::showBlank(int channel) {
    panes.at(size_t(channel)) = ShownPane{};
}

SessionFixture::SessionFixture() : SessionFixture(sharedSessionCard()) {}

SessionFixture::SessionFixture(std::string root)
    : root_(std::move(root)), session(app, prompts, time, [this] {
          auto sink = std::make_unique<ClockedAudioSink>(time);
          sinks_.push_back(sink.get());
          return sink;
      }) {
    setTimeZone("UTC");
    catalogue.setLoadedContent(&session);
    catalogue.openCard(root_, false);
    session.setFrameSink(&panes);
    session.setPositionListener(&positions);
    session.setView(&view);
}

SessionFixture::~SessionFixture() {
    // session is declared after catalogue and is destroyed first, so the catalogue is detached
    // from it before that happens.
    catalogue.setLoadedContent(nullptr);
}

LoadResult SessionFixture::load(CatalogueList list, const std::vector<int>& rows) {
    const LoadResult result = session.load(list, catalogue.lists(), rows);
    settle();
    return result;
}

void SessionFixture::tick() {
    time.advance(kTickMs);
    session.tick();
    driveSound().advance();
    settle();
}

}  // namespace dl::test

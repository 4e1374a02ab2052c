#pragma once
// Waiting in a dialog test for what a worker thread brings about, with the dialog's events
// delivered meanwhile (two minutes at most).

#include <QApplication>
#include <chrono>
#include <functional>
#include <thread>

namespace dl::test {

inline bool waitUntil(const std::function<bool()>& condition) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!condition() && std::chrono::steady_clock::now() < limit) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

}  // namespace dl::test

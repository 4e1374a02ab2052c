/*
 * SIGINT reaches the cancel flag through process-wide state read by the handler: the flag pointer,
 * the seen marker and one saved previous action shared by every instance.
 */
#include "platform/InterruptWatch.h"

#include <signal.h>

namespace dl {

namespace {

std::atomic<std::atomic<int>*> watchedFlag{nullptr};
std::atomic<bool> interruptSeen{false};
struct sigaction previousAction;

void onInterrupt(int) {
    std::atomic<int>* flag = watchedFlag.load();
    if (flag != nullptr) flag->store(1);
    interruptSeen.store(true);
    // A second Ctrl+C ends the process.
    signal(SIGINT, SIG_DFL);
}

}  // namespace

InterruptWatch::InterruptWatch(std::atomic<int>& cancelFlag) {
    // Clearing first makes interrupted() report only interrupts that arrive during this watch.
    interruptSeen.store(false);
    watchedFlag.store(&cancelFlag);
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousAction);
}

InterruptWatch::~InterruptWatch() {
    sigaction(SIGINT, &previousAction, nullptr);
    watchedFlag.store(nullptr);
}

bool InterruptWatch::interrupted() {
    return interruptSeen.load();
}

}  // namespace dl

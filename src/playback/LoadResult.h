#pragma once
// How loading ends, and what a loading worker shares with the flow that waits for it. The
// numbers are the recorder's: a loading dialog ends 1 loaded, 2 cancelled or 3 failed; its
// status is 0 while the worker runs, 2 once Cancel was pressed, 3 when the worker failed.

#include <atomic>

namespace dl {

enum class LoadResult {
    NothingSelected = 0,  // no row was ticked: nothing changed
    Loaded = 1,
    Cancelled = 2,
    Failed = 3,
    NotInTimeOrder = 4,  // logs ticked out of time order: nothing changed
};

enum class LoadStatus { Running = 0, CancelRequested = 2, Failed = 3 };

// Written by the window thread (a cancel request) and by the worker (its failure).
using SharedLoadStatus = std::atomic<LoadStatus>;

}  // namespace dl

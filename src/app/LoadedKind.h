#pragma once
// The kind of list whose entries are loaded, with the recorder's numbers (0 nothing, 1 event
// recordings, 2 normal recordings, 3 memos, 4 logs): print sheets take it as their page kind.

namespace dl {

enum class LoadedKind { None = 0, Event = 1, Normal = 2, Memo = 3, Log = 4 };

// Event or normal recordings: what is loaded are drives.
inline bool holdsDrives(LoadedKind kind) {
    return kind == LoadedKind::Event || kind == LoadedKind::Normal;
}

}  // namespace dl

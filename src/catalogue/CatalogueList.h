#pragma once
// The catalogue's four lists, in the order of the file list window's tab buttons, and the
// kind of content each one loads (the recorder's loaded kind, 1 event .. 4 log).

#include "app/LoadedKind.h"

namespace dl {

enum class CatalogueList { Event = 0, Normal = 1, Memo = 2, Log = 3 };
inline constexpr int kCatalogueListCount = 4;

inline LoadedKind loadedKindOf(CatalogueList list) {
    switch (list) {
        case CatalogueList::Event:
            return LoadedKind::Event;
        case CatalogueList::Normal:
            return LoadedKind::Normal;
        case CatalogueList::Memo:
            return LoadedKind::Memo;
        case CatalogueList::Log:
            return LoadedKind::Log;
    }
    return LoadedKind::None;
}

}  // namespace dl

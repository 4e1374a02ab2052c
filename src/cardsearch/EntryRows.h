#pragma once
// Where the file list shows the recording or log that holds a moment, so that the window
// can load it: the event row of the recording, the normal row of its group, or the log row.

#include <optional>

#include "cardsearch/CardTelemetry.h"
#include "catalogue/CatalogueLists.h"

namespace dl {

struct EntryRow {
    CatalogueList tab = CatalogueList::Event;
    int row = 0;
};

// The entry's own file when the list holds it, else the list's file of the same recording
// (the same entry number: the list shows one camera of each recording); nullopt when the
// list has neither.
std::optional<EntryRow> catalogueRowOf(const CatalogueLists& lists, const CoveringEntry& entry);

}  // namespace dl

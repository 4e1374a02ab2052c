#include "library/LibraryRecords.h"

#include "formats/EntryName.h"
#include "platform/FileSearch.h"

namespace dl {

std::string LibraryFile::path() const {
    return joinPath(folder, relativePath);
}

CoveringEntry LibraryFile::entry() const {
    CoveringEntry entry;
    entry.kind = kind;
    entry.event = event;
    entry.channel = channel;
    entry.path = path();
    entry.number = GetEntryNumber(entry.path);
    return entry;
}

}  // namespace dl

/*
 * Builds the note text from the source list and the hidden-region summary. It uses the anonymous
 * form when position and time are hidden.
 */
#include "export/ExportNote.h"

#include "export/SourceHashes.h"

namespace dl {

std::string exportNoteText(const ExportNote& note) {
    if (note.hidePositionAndTime)
        return sourcesText(withoutFileNames(note.sources)) +
               redactionNote(note.hidden, note.style, note.startMs);
    return withTimeNotes(sourcesText(note.sources) + redactionNote(note.hidden, note.style),
                         {note.timeCorrection});
}

}  // namespace dl

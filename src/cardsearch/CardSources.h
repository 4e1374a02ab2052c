#pragma once
// The files of a card that the search reads: each camera's video pairs (event folder, then
// normal), the audio pairs (event, normal) and the logs, by name within a folder. Folders
// and names are found ignoring case; each data file is listed with its index companion and
// the index's stamp, from one pass over each folder.

#include <string>
#include <vector>

#include "cardsearch/SourceTelemetry.h"

namespace dl {

struct ListedSource {
    SourceFile file;
    FileStamp index;  // video and audio: the index file's stamp (size -1 when missing)
};

// threads: how many folders are listed at once.
std::vector<ListedSource> listCardSources(const std::string& root, int threads = 1);

}  // namespace dl

#pragma once
// The card files an export was made from, each with its SHA-256, so that anyone holding the
// exported file and the card can show the sources are unchanged. Every export carries the
// same plain text (in a JPEG comment, AVI/MP4 metadata, a KML/GPX description, a printed
// footer and the PDF's metadata):
//
//   Sources (SHA-256):
//   3a7bd3e2…  ch1/event/0004,2010.05.03-12.03.07.vdx
//   9f86d081…  ch1/event/0004,2010.05.03-12.03.07.vdd
//
// each line in the format `sha256sum -c` reads, with the path below the card folder.

#include <map>
#include <string>
#include <vector>

#include "platform/Sha256.h"

namespace dl {

inline constexpr const char* kSourcesHeading = "Sources (SHA-256):";

// A card file's path below the card folder: "ch1/event/X.vdd", "audio/normal/X.add",
// "log/X.log", "memo/X.jpg"; the file name alone when it lies in no recorder folder.
std::string cardRelativePath(const std::string& path);

// Hashes card files, each once however often it is asked for.
class SourceHashes {
  public:
    // The entries of the files in the order given, repeats dropped; a file that cannot be
    // read is left out.
    std::vector<ManifestEntry> of(const std::vector<std::string>& paths);

  private:
    std::map<std::string, std::string> known_;  // path → digest
};

// The entries with each file's name cut to its folder and kind ("ch1/event/*.vdd"), for an
// export that hides the time: the recorder names its files after their time. The digests
// still match the card's files (sha256sum ch1/event/*.vdd).
std::vector<ManifestEntry> withoutFileNames(std::vector<ManifestEntry> entries);

// The heading and one line per entry; empty without entries.
std::string sourcesText(const std::vector<ManifestEntry>& entries);
// The text for the files given (hashed now).
std::string sourcesTextOf(const std::vector<std::string>& paths);
// The entries of the first source list found in an exported file's bytes.
std::vector<ManifestEntry> sourcesInFile(const std::string& bytes);

struct SourcesCheck : DigestTally {
    bool found = false;  // the file names its sources

    bool intact() const { return found && changed.empty() && missing.empty(); }
};
// Compares a file's source list with the card's files.
SourcesCheck checkSources(const std::string& exportedBytes, const std::string& cardFolder);

}  // namespace dl

#pragma once
// Writes an evidence pack: a folder (or one ZIP file) that anyone can check.
//
//   originals/      the card files of the stretch, byte for byte, in the card's tree
//   video/          cameras.mp4 (every camera with the overlay); cameras-redacted.mp4 too
//                   when regions are to be hidden (the originals stay as they are)
//   report.pdf      times, clock check, place and map, stills, G-sensor, speed, signals,
//                   the SHA-256 of every file, the signer's fingerprint
//   README.txt      what is where and how to check it
//   signer.pub      the signing key's public half (PEM)
//   SHA256SUMS      every other file's digest, as sha256sum -c reads it
//   SHA256SUMS.sig  the Ed25519 signature of SHA256SUMS
//
// The pack is built in a hidden folder beside its target and moved into place at the end: a
// failure or a cancel leaves nothing under the target's name. The card is only read.

#include <string>

#include "evidence/EvidenceReport.h"
#include "evidence/EvidenceSubject.h"
#include "export/ExportMessages.h"
#include "export/loaded/ExportInputs.h"
#include "platform/WorkerHost.h"

namespace dl {

class LanguageTable;

struct EvidencePackRequest {
    std::string target;  // the pack's folder, or its ZIP file when zip
    bool zip = false;
    std::string cardRoot;
    std::string offlineMapFile;  // MBTiles; empty: the route is drawn
    std::string keyPath;         // the signing key (made there on first use)
    RedactTracks redactTracks;   // none: no redacted video
    RedactStyle redactStyle = RedactStyle::Blur;
};

class EvidencePackWorker {
  public:
    // The subject's drive must be the one inputs read; both outlive the worker.
    EvidencePackWorker(EvidencePackRequest request, const EvidenceSubject& subject,
                       ExportInputs& inputs, const LanguageTable& texts);

    // Runs on the calling thread; hands kExportFailed, kExportCancelled or kExportDone to
    // host.finished and returns it.
    int run(WorkerHost& host);

    const FileError& error() const { return error_; }
    // After a pack was written: its files with their digests and the signer's fingerprint.
    const std::vector<ManifestEntry>& files() const { return files_; }
    const std::string& fingerprint() const { return fingerprint_; }

    static constexpr const char* kVideo = "video/cameras.mp4";
    static constexpr const char* kRedactedVideo = "video/cameras-redacted.mp4";
    static constexpr const char* kReport = "report.pdf";
    static constexpr const char* kReadme = "README.txt";

  private:
    int copyOriginals(const std::string& folder, WorkerHost& host);
    int writeVideo(const std::string& path, bool redacted, WorkerHost& host);
    int writeReport(const std::string& folder, WorkerHost& host);
    bool writeFile(const std::string& path, const std::string& bytes);
    EvidenceReport reportContent(const std::string& folder);
    int finish(WorkerHost& host, int code);

    EvidencePackRequest request_;
    const EvidenceSubject& subject_;
    ExportInputs& inputs_;
    const LanguageTable& texts_;
    FileError error_;
    std::vector<ManifestEntry> files_;
    std::string fingerprint_;
};

// The relative path of a card file inside the pack's originals folder: its path below the
// card folder ("ch1/event/X.vdd", "config/set.ini").
std::string originalsPath(const std::string& cardRoot, const std::string& path);

}  // namespace dl

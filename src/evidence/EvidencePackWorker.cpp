/*
 * Builds an evidence pack in a staging folder in a fixed order: the verified copies of the
 * originals, the full video, the redacted video when tracks are given, the public key and readme,
 * the PDF report, and finally the signed digest list, after which staging is committed. Each step
 * runs under a StepHost, which forwards its progress and the pack's cancel to the caller's host
 * but swallows the step's own finished call. The report comes after the videos because it lists
 * their digests, and SHA256SUMS comes after the report so that it covers report.pdf. Any step that
 * fails or is cancelled ends the run, and a failure leaves error_ set.
 */
#include "evidence/EvidencePackWorker.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "drawing/OverlayComposer.h"
#include "evidence/PackReadme.h"
#include "evidence/PackSigner.h"
#include "evidence/PackStaging.h"
#include "evidence/PackVerification.h"
#include "evidence/ReportContent.h"
#include "export/Mp4ExportWorker.h"
#include "export/ReplacingFile.h"
#include "export/SourceHashes.h"
#include "platform/FileSearch.h"
#include "platform/FolderWalk.h"
#include "platform/UserFolders.h"

namespace dl {

namespace {

// Each copy read is 1 MiB, which is also the unit of copy progress.
constexpr size_t kCopyChunkBytes = 1 << 20;

// Passes a step's progress on to the pack's host, keeps the step's status text, hands the
// pack's cancel on, and swallows the step's end (the pack goes on).
class StepHost : public WorkerHost {
  public:
    // The status is set only here; the step's own status texts are dropped, so the host keeps
    // showing the pack's name for the step.
    StepHost(WorkerHost& pack, const std::string& status) : pack_(pack) {
        pack_.setStatusText(status);
        mirrorCancel();
    }
    void setProgressRange(int low, int high) override {
        mirrorCancel();
        pack_.setProgressRange(low, high);
    }
    void setProgressPos(int pos) override {
        mirrorCancel();
        pack_.setProgressPos(pos);
    }
    void setStatusText(const std::string&) override { mirrorCancel(); }
    // Dropped so that the pack's host gets finished only once, from run.
    void finished(int) override {}

  private:
    // The cancel goes one way and is checked only on each call from the step: once the pack's host
    // asks to cancel, the step's own flag is set, and the step's worker reads it.
    void mirrorCancel() {
        if (pack_.cancelRequested()) requestCancel();
    }
    WorkerHost& pack_;
};

// Every file of the folder with its digest, sorted by path, the lists themselves left out.
std::vector<ManifestEntry> folderEntries(const std::string& folder) {
    // Sorting gives SHA256SUMS and the report's list the same stable order.
    std::vector<std::string> files = walkRegularFiles(folder).files;
    std::sort(files.begin(), files.end());
    std::vector<ManifestEntry> entries;
    for (const std::string& relative : files) {
        // The list and its signature cannot carry their own digests. A file whose digest cannot be
        // read is left out without an error.
        if (relative == kPackSums || relative == kPackSignature) continue;
        if (std::optional<std::string> digest = sha256OfFile(joinPath(folder, relative)))
            entries.push_back({*digest, relative});
    }
    return entries;
}

}  // namespace

std::string originalsPath(const std::string& cardRoot, const std::string& path) {
    namespace fs = std::filesystem;
    // Normalising and dropping trailing slashes lets lexically_relative compare whole components;
    // size > 1 keeps a root of "/".
    std::string root = fs::path(cardRoot).lexically_normal().string();
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    const std::string relative =
        fs::path(path).lexically_normal().lexically_relative(fs::path(root)).string();
    // Files outside the card folder fall back to cardRelativePath. Example: root "/media/card" and
    // "/media/card/ch1/event/X.vdd" give "ch1/event/X.vdd", while "/other/X.vdd" gives
    // "../../other/X.vdd", which falls back.
    if (relative.empty() || relative.rfind("..", 0) == 0 || relative.front() == '/')
        return cardRelativePath(path);
    return relative;
}

EvidencePackWorker::EvidencePackWorker(EvidencePackRequest request, const EvidenceSubject& subject,
                                       ExportInputs& inputs, const LanguageTable& texts)
    : request_(std::move(request)), subject_(subject), inputs_(inputs), texts_(texts) {}

// Clears the status so the host does not keep showing the last step's text.
int EvidencePackWorker::finish(WorkerHost& host, int code) {
    host.setStatusText("");
    host.finished(code);
    return code;
}

bool EvidencePackWorker::writeFile(const std::string& path, const std::string& bytes) {
    error_ = ReplacingFile::writeWhole(path, bytes);
    return error_.empty();
}

int EvidencePackWorker::run(WorkerHost& host) {
    // Reset so a second run does not report the previous run's error or files.
    error_ = {};
    files_.clear();
    PackStaging staging(request_.target, request_.zip);
    if (!staging.open()) {
        error_ = staging.error();
        return finish(host, kExportFailed);
    }
    const std::string folder = staging.folder();
    std::string problem;
    // The fingerprint is taken before any step so that the readme, the report and its page footers
    // can carry it.
    std::optional<PackSigner> signer = PackSigner::openOrCreate(request_.keyPath, problem);
    if (!signer) {
        error_ = {request_.keyPath, problem};
        return finish(host, kExportFailed);
    }
    fingerprint_ = signer->fingerprint();
    const bool redacted = !request_.redactTracks.tracks.empty();
    // Each later step runs only when every earlier one returned kExportDone.
    int code = copyOriginals(folder, host);
    if (code == kExportDone) code = writeVideo(joinPath(folder, kVideo), false, host);
    if (code == kExportDone && redacted)
        code = writeVideo(joinPath(folder, kRedactedVideo), true, host);
    if (code != kExportDone) return finish(host, code);
    if (!writeFile(joinPath(folder, kPackPublicKey), signer->publicKeyPem()) ||
        !writeFile(joinPath(folder, kReadme), packReadme(subject_, fingerprint_, redacted)))
        return finish(host, kExportFailed);
    // The report lists the folder as it stands at this point, so it includes the originals,
    // videos, key and readme but not itself or the sums.
    code = writeReport(folder, host);
    if (code != kExportDone) return finish(host, code);

    host.setStatusText("Signing the list of files");
    // Digests are taken after the report is written, so SHA256SUMS covers report.pdf; files_ is
    // what files() hands out.
    files_ = folderEntries(folder);
    const std::string sums = manifestText(files_);
    const std::string signature = signer->sign(sums);
    if (signature.empty()) {
        // The error names the pack's target rather than the hidden staging folder.
        error_ = {joinPath(request_.target, kPackSignature), "the list could not be signed"};
        return finish(host, kExportFailed);
    }
    if (!writeFile(joinPath(folder, kPackSums), sums) ||
        !writeFile(joinPath(folder, kPackSignature), signature))
        return finish(host, kExportFailed);
    // This is the last cancel check before commit; commit gets the flag as well, so writing a ZIP
    // can stop partway.
    if (host.cancelRequested()) return finish(host, kExportCancelled);
    host.setStatusText(request_.zip ? "Writing the ZIP file" : "Moving the pack into place");
    if (!staging.commit(&host.cancelFlag())) {
        error_ = staging.error();
        // A commit that failed after a cancel was asked for is reported as a cancel.
        return finish(host, host.cancelRequested() ? kExportCancelled : kExportFailed);
    }
    return finish(host, kExportDone);
}

int EvidencePackWorker::copyOriginals(const std::string& folder, WorkerHost& host) {
    StepHost step(host, "Copying the original files");
    uint64_t totalBytes = 0, copiedBytes = 0;
    // A negative size counts as 0. The range is in chunks plus one, so 2.5 MiB gives 0..3 and a
    // file smaller than a chunk still has a range of 0..1.
    for (const std::string& path : subject_.originals)
        totalBytes += uint64_t(std::max(0LL, fileSize(path)));
    step.setProgressRange(0, int(totalBytes / kCopyChunkBytes + 1));
    std::string chunk(kCopyChunkBytes, '\0');
    for (const std::string& path : subject_.originals) {
        const std::string target =
            joinPath(joinPath(folder, "originals"), originalsPath(request_.cardRoot, path));
        // Recreates the card's folder tree under originals.
        makeFolders(parentFolderOf(target));
        std::ifstream in(path, std::ios::binary);
        ReplacingFile out(target);
        if (!in || !out.open()) {
            // If the source did not open, the error comes from errno for the source path;
            // otherwise it is the output's error.
            error_ = in ? out.error() : FileError::fromErrno(path);
            return kExportFailed;
        }
        Sha256 read;
        // A short final read ends the loop, but gcount still counts its bytes, so the last partial
        // chunk is hashed and written.
        while (in) {
            if (step.cancelRequested()) return kExportCancelled;
            in.read(chunk.data(), std::streamsize(chunk.size()));
            const size_t got = size_t(in.gcount());
            read.update(chunk.data(), got);
            out.write(chunk.data(), got);
            copiedBytes += got;
            step.setProgressPos(int(copiedBytes / kCopyChunkBytes));
        }
        // bad() separates a read error from the normal end of file.
        if (in.bad() || !out.commit()) {
            error_ = in.bad() ? FileError::fromErrno(path) : out.error();
            return kExportFailed;
        }
        // Rereads the written copy and compares it with the digest of the bytes that were read, so
        // a copy that differs on disk fails the pack.
        if (sha256OfFile(target) != read.hex()) {
            error_ = {target, "the copy differs from the card's file"};
            return kExportFailed;
        }
    }
    return kExportDone;
}

int EvidencePackWorker::writeVideo(const std::string& path, bool redacted, WorkerHost& host) {
    StepHost step(host, redacted ? "Writing the redacted video" : "Writing the video");
    makeFolders(parentFolderOf(path));
    OverlayComposer composer(texts_);
    // Both videos use the same stretch, cameras and grid layout; only the redaction fields differ.
    Mp4ExportRequest request{
        .path = path,
        .cameraBits = 7,
        .startMs = subject_.startMs,
        .endMs = subject_.endMs,
        .layout = Mp4Layout::Grid,
        .metadata = {},
        .sourceFiles = inputs_.sourceFiles(7, subject_.startMs, subject_.endMs)};
    if (redacted) {
        request.redactTracks = request_.redactTracks;
        request.redactStyle = request_.redactStyle;
    }
    Mp4ExportWorker worker(request, inputs_.aviCameras(), inputs_.audio(), composer,
                           inputs_.eventKind());
    const int code = worker.run(step);
    // A cancel seen by the step overrides whatever code the worker returned.
    if (code == kExportFailed) error_ = worker.error();
    return step.cancelRequested() ? kExportCancelled : code;
}

EvidenceReport EvidencePackWorker::reportContent(const std::string& folder) {
    EvidenceReport report = reportContentOf(subject_, inputs_, request_.offlineMapFile);
    // The file list is the folder's contents at the moment the report is made.
    report.files = folderEntries(folder);
    report.fingerprint = fingerprint_;
    // The note appears only when a redacted video was written.
    if (!request_.redactTracks.tracks.empty())
        report.notes.push_back(std::string(kRedactedVideo) +
                               " hides regions of the pictures; the originals are untouched.");
    return report;
}

int EvidencePackWorker::writeReport(const std::string& folder, WorkerHost& host) {
    StepHost step(host, "Writing the report");
    const int code =
        writeEvidenceReport(joinPath(folder, kReport), reportContent(folder), texts_, step, error_);
    return step.cancelRequested() ? kExportCancelled : code;
}

}  // namespace dl

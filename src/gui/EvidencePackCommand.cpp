/*
 * Writes the current drive as a signed evidence pack. It checks that a drive is loaded, asks for a
 * target path and rejects any target that packTargetProblem reports. EvidencePackWorker then runs
 * inside a progress dialog, and its outcome decides the message. The inputs are gathered before
 * the dialog opens: an EvidenceSource snapshot, the time window and the export inputs. The lambda
 * fills content, error and fingerprint through reference captures, and these are read only after
 * run returns. There are three endings: Cancel gives only a status line, a failure gives an error
 * box, and success gives a box with the path and fingerprint plus a status line.
 */
#include "gui/EvidencePackCommand.h"

#include "control/CDlgWorkerProgress.h"
#include "evidence/EvidencePackWorker.h"
#include "evidence/PackSigner.h"
#include "evidence/PackStaging.h"
#include "export/Mp4ExportWorker.h"
#include "formats/EntryName.h"
#include "platform/FileSearch.h"
#include "platform/UserFolders.h"

namespace dl {

namespace {

// "Evidence 2012.05.01 10.21.40": the entry's time, in a name every file system takes.
std::string defaultPackName(const std::string& entryPath) {
    // Each ':' becomes '.'; an empty time text gives plain "Evidence".
    std::string time = GetEntryTimeText(entryPath);
    for (char& c : time)
        if (c == ':') c = '.';
    return time.empty() ? std::string("Evidence") : "Evidence " + time;
}

// Used both for a rejected target and for a failed worker, so the two failures read alike apart
// from the appended error.
void tellNotWritten(Prompts& prompts, const FileError& error) {
    prompts.tell(
        Tone::Error, evidencePackCaption(),
        PromptText::formatted("EvidencePackFailed",
                              messageWithError("The evidence pack was not written.", error)));
}

// Only the map type comes from the settings; the drive, card and time-zone fields come from the
// subject, and the card's log paths come from the caller.
EvidenceSource sourceOf(const ExportSubject& subject, const AppContext& app,
                        const std::vector<std::string>& cardLogPaths) {
    return {.drive = subject.drive,
            .loadedKind = subject.loadedKind,
            .cardRoot = subject.cardRoot,
            .cardLogPaths = cardLogPaths,
            .mapType = app.settings.mapType,
            .carPulseType = subject.carPulseType,
            .gpsOffsetMs = subject.gpsOffsetMs,
            .zone = subject.recorderZone};
}

}  // namespace

TextRef evidencePackCaption() {
    return {"GUI", "EvidencePack", "Evidence Pack"};
}

bool runEvidencePackCommand(QWidget* parent, AppContext& app, Prompts& prompts,
                            const ExportSubject& subject,
                            const std::vector<std::string>& cardLogPaths) {
    const TextRef caption = evidencePackCaption();
    // The drive is dereferenced for its path and times below, so a missing drive has to stop here
    // with false.
    if (!subject.hasDrive()) {
        prompts.tell(Tone::Warning, caption,
                     TextRef{"Message", "NoEventLoaded", "No Event is loaded"});
        return false;
    }
    // Starts in the documents folder, with a name built from the time of the drive's chosen entry.
    std::optional<std::string> target = prompts.chooseFile(
        FileChoice::Save, caption,
        joinPath(documentsFolder(), defaultPackName(subject.drive->chosenPath())),
        "Evidence pack folder (*)");
    if (!target) return false;
    // A problem with the target stops the command before any dialog opens, with the same
    // not-written box as a failed worker.
    if (FileError taken = packTargetProblem(*target, false); !taken.empty()) {
        tellNotWritten(prompts, taken);
        return false;
    }

    ExportInputs inputs = subject.inputs();
    const int64_t startMs = subject.drive->beginMs();
    // The end is derived from the drive's end time and the largest frame rate among the inputs;
    // the start is the drive's begin time unchanged.
    const int64_t endMs = recordingEndMs(subject.drive->endMs(), inputs.largestFrameRate());
    const EvidenceSource source = sourceOf(subject, app, cardLogPaths);
    EvidenceSubject content;
    FileError error;
    std::string fingerprint;
    CDlgWorkerProgress dialog(QString::fromStdString(caption.in(app.texts)),
                              QString::fromStdString(app.texts.text("GUI", "Cancel", "Cancel")),
                              parent);
    // The code it returns is kExportCancelled, kExportDone or anything else, and anything else
    // counts as failure.
    const int code = dialog.run([&](WorkerHost& host) {
        host.setStatusText("Reading the logs");
        // Reading the logs happens inside the worker too, so it already runs under the progress
        // text and Cancel.
        content = evidenceSubjectOf(source, startMs, endMs, app.texts);
        EvidencePackRequest request;
        request.target = *target;
        request.cardRoot = subject.cardRoot;
        request.offlineMapFile = app.settings.offlineMapFile;
        request.keyPath = PackSigner::defaultKeyPath();
        EvidencePackWorker worker(request, content, inputs, app.texts);
        worker.run(host);
        // These are copied out before the worker is destroyed at the end of the lambda.
        error = worker.error();
        fingerprint = worker.fingerprint();
    });
    // After Cancel, only a status line is written and no box appears.
    if (code == kExportCancelled) {
        prompts.report("Evidence pack cancelled; nothing was written");
        return false;
    }
    if (code != kExportDone) {
        tellNotWritten(prompts, error);
        return false;
    }
    prompts.tell(
        Tone::Information, caption,
        PromptText::formatted("EvidencePackWritten", "Evidence pack written to\n" + *target +
                                                         "\n\nSigner key fingerprint (SHA-256):\n" +
                                                         fingerprint));
    // The status line repeats where the pack went after the box has been closed.
    prompts.report(savedLine(app.texts, "evidence pack", *target));
    return true;
}

}  // namespace dl

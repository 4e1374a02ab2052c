// "evidence-pack": a stretch of a loaded event or normal row as a signed evidence pack (the
// card's original files, an MP4, a PDF report, SHA-256 sums and their signature);
// "verify PACK" checks such a pack (see BackupCommands.cpp) and names every changed, missing
// or added file.
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "cli/CardContent.h"
#include "cli/CliCommon.h"
#include "cli/CliGui.h"
#include "cli/CliProgress.h"
#include "cli/EvidenceCommands.h"
#include "cli/RedactOptions.h"
#include "evidence/EvidencePackWorker.h"
#include "evidence/PackSigner.h"
#include "evidence/PackStaging.h"
#include "evidence/PackVerification.h"
#include "export/Mp4ExportWorker.h"
#include "platform/FileSearch.h"
#include "platform/InterruptWatch.h"

namespace dl::cli {

namespace {

// Writes a signed evidence pack of a loaded event or normal row and verifies existing packs.
// runEvidencePack checks that the target is free and loads the row through CardContent. It works
// out the stretch with stretchOf and builds an EvidenceSubject from sourceOf. An
// EvidencePackWorker then runs with progress on stderr and an InterruptWatch on the progress
// host's cancel flag, and printPack prints the result. isEvidencePack and runVerifyPack are
// exported for the verify command: printPackCheck prints the check, and the exit code is 1 unless
// the pack is intact.
struct PackArguments {
    CardRowChoice row;
    std::string from, to, out, map, key;
    RedactChoice redact;
    bool zip = false;
    bool json = false;
};

// [start, end] of the stretch: --from/--to within the recording, else all of it.
std::pair<int64_t, int64_t> stretchOf(CardContent& content, const PackArguments& arguments) {
    // Without --from the stretch starts at the recording's beginning. --to is widened by 999 ms,
    // so a time given to the second reaches that second's last millisecond; without --to the end
    // comes from recordingEndMs and the largest frame rate. An end equal to the start is allowed.
    const int64_t startMs =
        arguments.from.empty() ? content.beginMs() : content.timeWithin(arguments.from);
    const int64_t endMs =
        arguments.to.empty()
            ? recordingEndMs(content.endMs(), content.exportInputs().largestFrameRate())
            : content.timeWithin(arguments.to) + 999;
    if (endMs < startMs) throw UserError("--to lies before --from");
    return {startMs, endMs};
}

EvidenceSource sourceOf(CardContent& content, const AppContext& app) {
    return {.drive = &content.drive(),
            .loadedKind = int(content.loadedKind()),
            .cardRoot = content.cardRoot(),
            .cardLogPaths = content.lists().logPaths,
            .mapType = app.settings.mapType,
            .carPulseType = content.carPulseType(),
            .gpsOffsetMs = content.gpsOffsetMs(),
            .zone = content.recorderZone()};
}

void printPack(const EvidencePackWorker& worker, const EvidenceSubject& subject,
               const std::string& target, bool json) {
    if (!json) {
        std::cout << "Evidence pack written to " << target << ": " << worker.files().size()
                  << " files listed in " << kPackSums << ", signed in " << kPackSignature
                  << "\nSigner key fingerprint (SHA-256): " << worker.fingerprint() << "\n";
        return;
    }
    nlohmann::json files = nlohmann::json::array();
    for (const ManifestEntry& entry : worker.files())
        files.push_back({{"path", entry.relative}, {"sha256", entry.sha256}});
    std::cout << nlohmann::json{{"pack", target},
                                {"from", cliMillisText(subject.startMs)},
                                {"to", cliMillisText(subject.endMs)},
                                {"event", cliMillisText(subject.eventMs)},
                                {"eventMs", subject.eventMs},
                                {"fingerprint", worker.fingerprint()},
                                {"files", files}}
                     .dump(2)
              << "\n";
}

int runEvidencePack(CliContext& context, const PackArguments& arguments) {
    // The target is checked before the card is loaded, so a taken folder or file fails without any
    // decoding.
    if (FileError taken = packTargetProblem(arguments.out, arguments.zip); !taken.empty())
        throw UserError(messageWithError("The evidence pack was not written.", taken, " "));
    AppContext& app = context.app();
    CardContent content(app, arguments.row);
    // holdsDrives decides which loaded kinds can be packed; any other row is refused before the
    // stretch is parsed.
    if (!holdsDrives(content.loadedKind()))
        throw UserError("a pack is made of an event or normal row");
    const auto [startMs, endMs] = stretchOf(content, arguments);
    // The map file must exist only when given; otherwise the viewer's offline map setting is
    // passed on unchecked.
    if (!arguments.map.empty()) requireFile(arguments.map);
    const EvidenceSubject subject =
        evidenceSubjectOf(sourceOf(content, app), startMs, endMs, app.texts);
    ExportInputs inputs = content.exportInputs();

    CliGui gui;
    EvidencePackWorker worker(
        {.target = arguments.out,
         .zip = arguments.zip,
         .cardRoot = content.cardRoot(),
         .offlineMapFile = arguments.map.empty() ? app.settings.offlineMapFile : arguments.map,
         .keyPath = arguments.key.empty() ? PackSigner::defaultKeyPath() : arguments.key,
         .redactTracks = arguments.redact.tracks(),
         .redactStyle = arguments.redact.redactStyle()},
        subject, inputs, app.texts);
    StderrProgressHost host("evidence-pack");
    int code = 0;
    {
        InterruptWatch watch(host.cancelFlag());
        code = worker.run(host);
    }
    // A cancelled run and a failed run are told apart by the worker's return code; only other
    // failures carry the worker's error text.
    if (code == kExportCancelled) throw UserError("evidence-pack: cancelled; nothing was written");
    if (code != kExportDone)
        throw UserError(
            messageWithError("The evidence pack was not written.", worker.error(), " "));
    printPack(worker, subject, arguments.out, arguments.json);
    return 0;
}

void printPackCheck(const PackCheck& check, bool json) {
    // The signature state is decided in this order: no signature file, then a key that could not
    // be read, then valid or invalid.
    const char* signature = !check.signatureFound      ? "missing"
                            : !check.signature.keyRead ? "unreadable key"
                            : check.signature.valid    ? "valid"
                                                       : "invalid";
    if (json) {
        std::cout << nlohmann::json{{"verified", check.verified},
                                    {"intact", check.intact()},
                                    {"changed", check.changed},
                                    {"missing", check.missing},
                                    {"extra", check.extra},
                                    {"signature", signature},
                                    {"fingerprint", check.signature.fingerprint}}
                         .dump(2)
                  << "\n";
        return;
    }
    std::cout << "verified " << check.verified << " files\n";
    if (!check.sumsFound) std::cout << "missing\t" << kPackSums << "\n";
    // In text mode each changed, missing or extra file is printed as a tab-separated line of label
    // and path.
    for (const auto& [label, list] :
         {std::pair{"changed", &check.changed}, std::pair{"missing", &check.missing},
          std::pair{"extra", &check.extra}})
        for (const std::string& file : *list)
            std::cout << label << "\t" << file << "\n";
    std::cout << "signature\t" << signature << "\n";
    if (!check.signature.fingerprint.empty())
        std::cout << "signer\t" << check.signature.fingerprint << "\n";
}

}  // namespace

bool isEvidencePack(const std::string& folder) {
    // Either the signature or the public key file is enough to treat a folder as a pack.
    return isRegularFile(joinPath(folder, kPackSignature)) ||
           isRegularFile(joinPath(folder, kPackPublicKey));
}

int runVerifyPack(const std::string& folder, bool json) {
    const PackCheck check = verifyPack(folder);
    printPackCheck(check, json);
    // The exit code is 0 only for an intact pack, so scripts can test it.
    return check.intact() ? 0 : 1;
}

void registerEvidenceCommands(CLI::App& cli, CliContext& context) {
    auto arguments = std::make_shared<PackArguments>();
    CLI::App* command = cli.add_subcommand(
        "evidence-pack",
        "Write a signed evidence pack of a loaded row: originals, MP4, report, SHA-256 sums");
    addCardRowOptions(*command, arguments->row, false);
    addStretchOptions(*command, arguments->from, arguments->to);
    command->add_option("--out", arguments->out, "The pack's folder to write (must not exist)")
        ->required();
    command->add_flag("--zip", arguments->zip, "Write the pack as one ZIP file at --out");
    command->add_option("--map", arguments->map,
                        "Offline map (MBTiles) for the report (default: the viewer's)");
    command->add_option("--key", arguments->key,
                        "Signing key (default: made on first use in the user's data folder)");
    arguments->redact.addOptions(*command);
    command->add_flag("--json", arguments->json, "Print the result as JSON");
    command->callback([&context, arguments] {
        // The one-row check runs at parse time, before context.run is set, so a wrong choice of
        // rows fails before any card is loaded.
        requireOneRow(arguments->row);
        context.run = [&context, arguments] { return runEvidencePack(context, *arguments); };
    });
}

}  // namespace dl::cli

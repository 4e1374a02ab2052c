// "settings": the card's recorder settings, shown and saved as the device-setting dialog
// does.
#include <nlohmann/json.hpp>

#include "catalogue/RecordedDataDeletion.h"
#include "cli/CliArguments.h"
#include "cli/CliPrompts.h"
#include "device/CardBackup.h"
#include "device/DeviceSettingKeys.h"
#include "device/SettingsSaveFlow.h"
#include "platform/FileSearch.h"

namespace dl::cli {
namespace {

// Shows a card's recorder settings, or changes and saves them as the device-setting dialog does.
// runSettings reads the card with readRecorderSettings and builds a DeviceSettingModel from the
// vendor, card size and video standard. Without a change option it only prints them. With changes,
// applyEdits edits the model, and CliPrompts is given fixed answers so saveDeviceSettings runs
// without asking. CliRecordedData carries out the backup or deletion the save flow may call for,
// and the card is read again afterwards so the printed values are what it now holds.
struct SettingsArguments {
    std::string card;
    bool json = false;
    std::vector<std::string> assignments;  // KEY=VALUE
    std::string manualTime;
    bool noManualTime = false;
    std::string videoStandard;
    std::string backupFolder;
    bool deleteRecordings = false;

    // --backup and --delete-recordings are not changes on their own: they only answer questions
    // during a save, so with nothing else given the settings are just printed.
    bool changesSomething() const {
        return !assignments.empty() || !manualTime.empty() || noManualTime ||
               !videoStandard.empty();
    }
};

// The rest of the viewer as the command line has it: nothing loaded; the backup copies
// everything ("Backup All") to the folder given with --backup.
class CliRecordedData : public RecordedDataService {
  public:
    // prompts and texts are held by reference and must outlive this object; runSettings creates
    // both before it.
    CliRecordedData(std::string backupFolder, Prompts& prompts, const DeviceTexts& texts)
        : backupFolder_(std::move(backupFolder)), prompts_(prompts), texts_(texts) {}
    void closeLoaded() override {}
    // Every recording is backed up; only the Done outcome counts as success. The backup flow asks
    // through the same pre-answered prompts.
    bool backupRecordings(const std::string& cardFolder) override {
        BackupSelection all;
        all.all = true;
        NullWorkerHost host;
        return runBackupFlow(cardFolder, backupFolder_, all, prompts_, texts_, host) ==
               BackupOutcome::Done;
    }
    // Files that cannot be deleted are reported on stderr and not returned, so the save flow goes
    // on.
    void deleteRecordedFiles(const std::string& cardFolder) override {
        NullWorkerHost host;
        DeletionResult result = RecordedDataDeletion(cardFolder).run(host);
        for (const std::string& path : result.failed)
            std::cerr << "cannot delete " << path << "\n";
    }

  private:
    std::string backupFolder_;
    Prompts& prompts_;
    const DeviceTexts& texts_;
};

// The key is everything before the first '=' and the value everything after it, parsed in base 10
// as a whole. "fps=15" gives {"fps", 15}, while "fps=15a", "fps=" and "fps" are refused. strtol
// also accepts a sign, so "fps=-3" gives -3.
std::pair<std::string, int> parseAssignment(const std::string& text) {
    size_t equals = text.find('=');
    std::string value = equals == std::string::npos ? "" : text.substr(equals + 1);
    char* end = nullptr;
    long number = std::strtol(value.c_str(), &end, 10);
    if (equals == std::string::npos || value.empty() || *end != '\0')
        throw UserError("--set wants KEY=NUMBER, not \"" + text + "\"");
    return {text.substr(0, equals), int(number)};
}

void applyAssignments(DeviceSettingModel& model, const std::vector<std::string>& assignments) {
    std::vector<std::pair<std::string, int>> parsed;
    for (const std::string& text : assignments)
        parsed.push_back(parseAssignment(text));
    // Every assignment is parsed before any is applied, so one malformed --set changes nothing.
    // Channel set-up keys are then applied in a first pass and the rest in a second, whatever
    // their command-line order; the first error throws, and nothing is saved.
    for (bool setupPass : {true, false})
        for (const auto& [key, value] : parsed)
            if (isChannelSetupKey(key) == setupPass)
                if (std::string error = applySettingKey(model, key, value); !error.empty())
                    throw UserError(error);
}

void applyEdits(DeviceSettingModel& model, const SettingsArguments& arguments) {
    applyAssignments(model, arguments.assignments);
    if (!arguments.manualTime.empty()) {
        std::optional<SYSTEMTIME> time = parseManualTime(arguments.manualTime);
        // parseManualTime gives no value when the text does not parse, which is turned into a
        // usage error.
        if (!time) throw UserError("--manual-time wants \"YYYY.MM.DD;hh:mm:ss\"");
        model.manualTime = true;
        model.manualLocalTime = *time;
    }
    // --manual-time and --no-manual-time exclude each other at parse time, so at most one of these
    // branches runs.
    if (arguments.noManualTime) model.manualTime = false;
    if (!arguments.videoStandard.empty()) {
        if (!model.videoStandardShown())
            throw UserError("the video standard is fixed at NTSC for this vendor");
        // "ntsc" selects 0 and anything else selects 1; the IsMember check leaves only "pal" as
        // that other value.
        model.videoStandard().selected = arguments.videoStandard == "ntsc" ? 0 : 1;
    }
}

nlohmann::json choicesJson(const ChoiceList& list) {
    return {
        {"values", list.values()}, {"selected", list.selectedValue()}, {"enabled", list.enabled}};
}

// The read values come from the card itself and the choices from the model; "time.ini" is null
// when the card has no manual time, and system.ini keys appear only when present.
nlohmann::json settingsJson(const RecorderSettings& read, DeviceSettingModel& model) {
    nlohmann::json set = nlohmann::json::object();
    for (const auto& [key, value] : setIniValues(read))
        set[key] = value;
    nlohmann::json system = nlohmann::json::object();
    if (read.timezoneMinutes) system["timezone"] = *read.timezoneMinutes;
    if (!read.videoStandard.empty()) system["videostd"] = read.videoStandard;
    nlohmann::json time = nullptr;
    if (read.manualTime) time = {{"LOCALTIME", formatManualTime(read.manualLocalTime)}};
    return {{"set.ini", set},
            {"system.ini", system},
            {"time.ini", time},
            {"choices",
             {{"frameRate", choicesJson(model.frameRate())},
              {"eventRecord", choicesJson(model.eventRecord())},
              {"recordMinutes", choicesJson(model.recordMinutes())},
              {"videoQuality", choicesJson(model.videoQuality())},
              {"videoStandard", model.videoStandardToSave()},
              {"videoStandardShown", model.videoStandardShown()}}}};
}

void printSettings(const RecorderSettings& read, DeviceSettingModel& model, bool json) {
    if (json) {
        std::cout << settingsJson(read, model).dump(2) << "\n";
        return;
    }
    for (const auto& [key, value] : setIniValues(read))
        std::cout << key << "=" << value << "\n";
    if (read.timezoneMinutes) std::cout << "timezone=" << *read.timezoneMinutes << "\n";
    if (!read.videoStandard.empty()) std::cout << "videostd=" << read.videoStandard << "\n";
    if (read.manualTime)
        std::cout << "LOCALTIME=" << formatManualTime(read.manualLocalTime) << "\n";
}

// No size is reported when the card is on no known volume or that volume reports zero bytes.
std::optional<uint64_t> cardSize(const BlockDevices& devices, const std::string& card) {
    std::optional<MountedVolume> volume = devices.volumeOf(card);
    if (!volume || volume->totalBytes == 0) return std::nullopt;
    return volume->totalBytes;
}

int runSettings(CliContext& context, const SettingsArguments& arguments) {
    requireFolder(arguments.card);
    AppContext& app = context.app();
    SystemBlockDevices devices;
    std::optional<uint64_t> size = cardSize(devices, arguments.card);
    DeviceSettingContext dialog{app.settings.vendorKind, size, app.settings.videoStandard()};
    RecorderSettings read = readRecorderSettings(arguments.card, size);
    // Defaults are not the card's settings: neither shown as such nor saved over the file.
    if (!read.setIniProblem.empty())
        throw UserError(read.setIniProblem +
                        (arguments.changesSomething() ? "; nothing was saved" : ""));
    // The model is built only after a problem with set.ini has been ruled out, so it never starts
    // from defaults.
    DeviceSettingModel model(read, dialog);
    if (!arguments.changesSomething()) {
        printSettings(read, model, arguments.json);
        return 0;
    }
    applyEdits(model, arguments);
    CliPrompts prompts(app.texts);
    // Prompt text is echoed to stderr so that stdout carries only the settings output.
    prompts.echo = &std::cerr;
    // Saving is always confirmed. With --backup the question keyed "RemoveData" is answered yes;
    // with --delete-recordings it is answered no and "DeleteDataContinue" yes.
    prompts.answers["SaveCurSetting"] = Answer::Yes;
    if (!arguments.backupFolder.empty()) prompts.answers["RemoveData"] = Answer::Yes;
    if (arguments.deleteRecordings) {
        prompts.answers["RemoveData"] = Answer::No;
        prompts.answers["DeleteDataContinue"] = Answer::Yes;
    }
    DeviceTexts texts(app.texts);
    CliRecordedData recordedData(arguments.backupFolder, prompts, texts);
    SettingsSaveServices services{prompts, texts, devices, recordedData};
    // The third field is left empty here, and the time zone is the one currentTimezoneMinutes
    // gives.
    SettingsWriteOptions options{app.settings.vendorKind, currentTimezoneMinutes(), ""};
    if (saveDeviceSettings(arguments.card, model, options, services) != SaveOutcome::Saved)
        throw UserError("the settings were not saved");
    // The card is read back rather than printing the edited model, so the output shows what was
    // actually written.
    RecorderSettings saved = readRecorderSettings(arguments.card, size);
    DeviceSettingModel savedModel(saved, dialog);
    printSettings(saved, savedModel, arguments.json);
    return 0;
}

}  // namespace

void registerDeviceCommands(CLI::App& cli, CliContext& context) {
    auto arguments = std::make_shared<SettingsArguments>();
    CLI::App* settings =
        cli.add_subcommand("settings", "Show or change the recorder settings of a card");
    settings->add_option("CARD", arguments->card, "Card folder")->required();
    settings->add_flag("--json", arguments->json, "Print one JSON document");
    settings->add_option("--set", arguments->assignments, "KEY=VALUE of set.ini (repeatable)");
    auto* manual = settings->add_option("--manual-time", arguments->manualTime,
                                        "Set the recorder clock: \"YYYY.MM.DD;hh:mm:ss\"");
    auto* noManual =
        settings->add_flag("--no-manual-time", arguments->noManualTime, "Remove time.ini");
    manual->excludes(noManual);
    settings->add_option("--video-standard", arguments->videoStandard, "ntsc or pal")
        ->check(CLI::IsMember({"ntsc", "pal"}));
    auto* backup = settings->add_option("--backup", arguments->backupFolder,
                                        "Back recordings up here when the set-up changes");
    auto* remove = settings->add_flag("--delete-recordings", arguments->deleteRecordings,
                                      "Delete recordings without a backup when the set-up "
                                      "changes");
    // --backup and --delete-recordings exclude each other at parse time.
    backup->excludes(remove);
    settings->callback([&context, arguments] {
        context.run = [&context, arguments] { return runSettings(context, *arguments); };
    });
}

}  // namespace dl::cli

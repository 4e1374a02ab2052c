// "init-card": formats and initialises a card (or an image file) for the recorder.
#include "cli/CliQuestions.h"
#include "device/CardInitialiser.h"
#include "device/RecorderSettings.h"
#include "platform/UserFolders.h"

namespace dl::cli {
namespace {

struct InitArguments {
    std::string target;
    bool quick = false;
    bool keepSettings = false;
    bool yes = false;
    std::string cardType;  // sd, sdhc or other: the answer when the size cannot be read
};

class NothingLoaded : public RecordedDataService {
  public:
    void closeLoaded() override {}
    bool backupRecordings(const std::string&) override { return false; }
    void deleteRecordedFiles(const std::string&) override {}
};

// Prints the progress in steps of ten per cent.
class ProgressPrinter : public WorkerHost {
  public:
    void setProgressRange(int, int) override {}
    void setProgressPos(int pos) override {
        if (pos / 10 == last_ / 10) return;
        last_ = pos;
        std::cerr << pos << "%\n";
    }
    void setStatusText(const std::string&) override {}
    void finished(int) override {}

  private:
    int last_ = 0;
};

int runInitCard(CliContext& context, const InitArguments& arguments) {
    AppContext& app = context.app();
    CliQuestions questions;
    if (arguments.yes) questions.answers["InitSDCard"] = Answer::Yes;
    if (!arguments.cardType.empty())
        questions.choices["SelectSDType"] = arguments.cardType == "sd"     ? 0
                                            : arguments.cardType == "sdhc" ? 1
                                                                           : 2;
    CardInitContext init;
    init.vendorKind = app.settings.vendorKind;
    init.programFolder = app.programFolder;
    init.documentsFolder = documentsFolder();
    init.timezoneMinutes = currentTimezoneMinutes();
    init.videoStandard = app.settings.videoStandard() == VideoStandard::Ntsc ? "ntsc" : "pal";
    DeviceTexts texts(app.texts);
    SystemBlockDevices devices;
    NothingLoaded nothingLoaded;
    ProgressPrinter progress;
    CardInitServices services{questions,
                              texts,
                              devices,
                              nothingLoaded,
                              progress,
                              [](const std::string& folder) {
                                  std::cout << "card folder: " << folder << "\n"; }};
    InitOutcome outcome =
        initialiseCard(arguments.target, {arguments.quick, arguments.keepSettings}, init, services);
    if (outcome != InitOutcome::Done) throw UserError("the card was not initialised");
    return 0;
}

}  // namespace

void registerCardCommands(CLI::App& cli, CliContext& context) {
    auto arguments = std::make_shared<InitArguments>();
    CLI::App* init = cli.add_subcommand(
        "init-card", "Format a card for the recorder and write its folders and settings");
    init->add_option("DEVICE_OR_IMAGE", arguments->target,
                     "The card's mount point or block device, or a FAT image file")
        ->required();
    init->add_flag("--quick", arguments->quick, "Quick format (no surface check)");
    init->add_flag("--keep-settings", arguments->keepSettings,
                   "Put the card's set.ini back after formatting");
    init->add_flag("--yes", arguments->yes, "Answer \"Format and Init SD Card ?\" with OK");
    init->add_option("--card-type", arguments->cardType,
                     "The card type when its size cannot be read")
        ->check(CLI::IsMember({"sd", "sdhc", "other"}));
    init->callback([&context, arguments] {
        context.run = [&context, arguments] { return runInitCard(context, *arguments); };
    });
}

}  // namespace dl::cli

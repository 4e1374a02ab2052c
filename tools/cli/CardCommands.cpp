// The card tools: "cards" lists the removable cards found, "init-card" formats and
// initialises one for the recorder, "check-disk" repairs its file system. A card is named
// by its device (or mount point) as "cards" shows it; an image file only with --image.
#include <nlohmann/json.hpp>

#include "catalogue/CheckDisk.h"
#include "cli/CliPrompts.h"
#include "device/CardInitialiser.h"
#include "device/RecorderSettings.h"
#include "platform/FileSearch.h"
#include "platform/UserFolders.h"
#include "platform/udisks/SystemCards.h"

namespace dl::cli {
namespace {

struct CardTarget {
    std::string device;  // a removable card's device or mount point
    std::string image;   // --image FILE
};

struct InitArguments {
    CardTarget target;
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

// Prints the progress in steps of ten per cent, and each phase named.
class ProgressPrinter : public WorkerHost {
  public:
    void setProgressRange(int, int) override {}
    void setProgressPos(int pos) override {
        if (pos / 10 == last_ / 10) return;
        last_ = pos;
        std::cerr << pos << "%\n";
    }
    void setStatusText(const std::string& text) override {
        if (!text.empty()) std::cerr << text << "\n";
    }
    void finished(int) override {}

  private:
    int last_ = 0;
};

std::unique_ptr<RemovableCards> cardService(const CardTarget& target) {
    return target.image.empty() ? makeSystemCards() : makeDirectCards(target.image);
}

// The card the arguments name; a plain file given as a device is refused untouched.
RemovableCard chosenCard(RemovableCards& cards, const CardTarget& target,
                         const LanguageTable& texts) {
    std::vector<RemovableCard> found = cards.list();
    if (!target.image.empty()) {
        if (found.empty()) throw UserError("not an image file: " + target.image);
        return found.front();
    }
    if (auto card = findCard(found, target.device)) return *card;
    std::string notCard = texts.text("Message", "NotSDDrive", "Not SD Card Drive");
    if (isRegularFile(target.device))
        throw UserError(notCard + ": " + target.device +
                        " is a file, not a removable card (an image file needs --image)");
    throw UserError(notCard + ": " + target.device +
                    " is not a removable card (\"drivlook-cli cards\" lists them)");
}

// Exactly one of DEVICE and --image.
void addTarget(CLI::App* command, CardTarget& target) {
    CLI::Option_group* card = command->add_option_group("card", "The card to work on");
    card->add_option("DEVICE", target.device, "The removable card: its device or mount point");
    card->add_option("--image", target.image, "A FAT image file instead");
    card->require_option(1);
}

// What the flow told the user, as one line: "Format Fail: the card /dev/sdb1 was removed".
std::string oneLine(const std::vector<std::string>& messages) {
    std::string line;
    for (const std::string& message : messages) {
        if (!line.empty()) line += "; ";
        for (char c : message)
            line += c == '\n' ? std::string(": ") : std::string(1, c);
    }
    return line;
}

int runInitCard(CliContext& context, const InitArguments& arguments) {
    AppContext& app = context.app();
    std::unique_ptr<RemovableCards> cards = cardService(arguments.target);
    RemovableCard card = chosenCard(*cards, arguments.target, app.texts);
    CliPrompts prompts(app.texts);
    if (arguments.yes) prompts.answers["InitSDCard"] = Answer::Yes;
    if (!arguments.cardType.empty())
        prompts.choices["SelectSDType"] = arguments.cardType == "sd"     ? 0
                                          : arguments.cardType == "sdhc" ? 1
                                                                         : 2;
    CardInitContext init;
    init.vendorKind = app.settings.vendorKind;
    init.programFolder = app.programFolder;
    init.documentsFolder = documentsFolder();
    init.timezoneMinutes = currentTimezoneMinutes();
    init.videoStandard = app.settings.videoStandard() == VideoStandard::Ntsc ? "ntsc" : "pal";
    DeviceTexts texts(app.texts);
    NothingLoaded nothingLoaded;
    ProgressPrinter progress;
    CardInitServices services{
        prompts, texts, nothingLoaded, progress,
        [](const std::string& folder) { std::cout << "card folder: " << folder << "\n"; }};
    InitOutcome outcome =
        initialiseCard(card, *cards, {arguments.quick, arguments.keepSettings}, init, services);
    if (outcome != InitOutcome::Done)
        throw UserError(prompts.told.empty() ? "the card was not initialised"
                                             : oneLine(prompts.toldTexts()));
    std::cerr << oneLine(prompts.toldTexts()) << "\n";
    return 0;
}

nlohmann::json cardJson(const RemovableCard& card) {
    return {{"device", card.device},
            {"label", card.label},
            {"model", card.model},
            {"fsType", card.fsType},
            {"mountPoint", card.mountPoint},
            {"sizeBytes", card.sizeBytes},
            {"description", card.description()}};
}

int runCards(const CardTarget& target, bool json) {
    std::unique_ptr<RemovableCards> cards = cardService(target);
    std::vector<RemovableCard> found = cards->list();
    if (json) {
        nlohmann::json list = nlohmann::json::array();
        for (const RemovableCard& card : found)
            list.push_back(cardJson(card));
        std::cout << nlohmann::json{{"service", cards->serviceName()}, {"cards", list}}.dump(2)
                  << "\n";
        return 0;
    }
    for (const RemovableCard& card : found)
        std::cout << card.device << "\t" << sizeText(card.sizeBytes) << "\t"
                  << (card.fsType.empty() ? "-" : card.fsType) << "\t" << card.description() << "\t"
                  << card.mountPoint << "\n";
    return 0;
}

int runCheckDisk(CliContext& context, const CardTarget& target, bool json) {
    const LanguageTable& texts = context.app().texts;
    std::unique_ptr<RemovableCards> cards = cardService(target);
    RemovableCard card = chosenCard(*cards, target, texts);
    ProgressPrinter progress;
    CheckDiskResult result = CheckDisk(texts, *cards).run(card, progress);
    if (json)
        std::cout << nlohmann::json{{"device", result.target},
                                    {"status", result.message},
                                    {"detail", result.detail},
                                    {"errorsFound", result.errorsFound},
                                    {"removed", result.removed}}
                         .dump(2)
                  << "\n";
    if (result.status != CheckDiskStatus::Success)
        throw UserError(result.message + (result.detail.empty() ? "" : ": " + result.detail));
    if (!json) std::cerr << result.message << "\n";
    return 0;
}

}  // namespace

void registerCardCommands(CLI::App& cli, CliContext& context) {
    auto arguments = std::make_shared<InitArguments>();
    CLI::App* init = cli.add_subcommand(
        "init-card", "Format a card for the recorder and write its folders and settings");
    addTarget(init, arguments->target);
    init->add_flag("--quick", arguments->quick, "Quick format (no surface check)");
    init->add_flag("--keep-settings", arguments->keepSettings,
                   "Put the card's set.ini back after formatting");
    init->add_flag("--yes", arguments->yes, "Answer \"Format and Init SD Card ?\" with OK");
    init->add_option("--card-type", arguments->cardType,
                     "The card type when its size cannot be read")
        ->check(CLI::IsMember({"sd", "sdhc", "other"}));
    init->final_callback([&context, arguments] {
        context.run = [&context, arguments] { return runInitCard(context, *arguments); };
    });

    auto listed = std::make_shared<std::pair<CardTarget, bool>>();
    CLI::App* cards = cli.add_subcommand("cards", "List the removable cards found");
    cards->add_option("--image", listed->first.image, "Show a FAT image file as a card");
    cards->add_flag("--json", listed->second, "Print one JSON document");
    cards->callback([&context, listed] {
        context.run = [listed] { return runCards(listed->first, listed->second); };
    });

    auto checked = std::make_shared<std::pair<CardTarget, bool>>();
    CLI::App* check =
        cli.add_subcommand("check-disk", "Repair a card's file system and remove the fragments");
    addTarget(check, checked->first);
    check->add_flag("--json", checked->second, "Print one JSON document");
    check->final_callback([&context, checked] {
        context.run = [&context, checked] {
            return runCheckDisk(context, checked->first, checked->second);
        };
    });
}

}  // namespace dl::cli

// The card tools: "cards" lists the removable cards found, "init-card" formats and
// initialises one for the recorder, "check-disk" repairs its file system. A card is named
// by its device (or mount point) as "cards" shows it; an image file only with --image.
#include <nlohmann/json.hpp>

#include "catalogue/CheckDisk.h"
#include "cli/CliPrompts.h"
#include "device/CardInitialiser.h"
#include "device/CardTest.h"
#include "device/RecorderSettings.h"
#include "platform/FileSearch.h"
#include "platform/UserFolders.h"
#include "platform/udisks/SystemCards.h"

namespace dl::cli {
namespace {

// Names one card. Only one of the two fields is set, as addTarget's option group requires.
struct CardTarget {
    std::string device;  // a removable card's device or mount point
    std::string image;   // --image FILE
};

// Arguments of "init-card". cardType is only consulted through the "SelectSDType" question, as
// mapped in runInitCard.
struct InitArguments {
    CardTarget target;
    bool quick = false;
    bool keepSettings = false;
    bool yes = false;
    std::string cardType;  // sd, sdhc or other: the answer when the size cannot be read
};

// The command line has no recordings loaded. The init flow's requests to close, back up or delete
// them do nothing, and a backup reports false.
class NothingLoaded : public RecordedDataService {
  public:
    void closeLoaded() override {}
    bool backupRecordings(const std::string&) override { return false; }
    void deleteRecordedFiles(const std::string&) override {}
};

// Prints the progress in steps of ten per cent, and each phase named.
class ProgressPrinter : public WorkerHost {
  public:
    // A non-positive high would divide by zero below, so it falls back to 100. The low end is
    // ignored, and positions count from zero.
    void setProgressRange(int, int high) override { high_ = high > 0 ? high : 100; }
    // Scales pos to a percentage and prints only when the tens digit changes: with high 500, pos
    // 260 gives 52 and prints "52%" after any 40s value. Because last_ starts at 0, values from 0
    // to 9 never print.
    void setProgressPos(int pos) override {
        pos = int(int64_t(pos) * 100 / high_);
        if (pos / 10 == last_ / 10) return;
        last_ = pos;
        std::cerr << pos << "%\n";
    }
    // Each non-empty status text, such as a phase name, goes to stderr on its own line.
    void setStatusText(const std::string& text) override {
        if (!text.empty()) std::cerr << text << "\n";
    }
    void finished(int) override {}

  private:
    int high_ = 100;
    int last_ = 0;
};

std::unique_ptr<RemovableCards> cardService(const CardTarget& target) {
    // Without --image the system's removable cards are listed. With --image the cards come from
    // that image file, and chosenCard takes the first.
    return target.image.empty() ? makeSystemCards() : makeDirectCards(target.image);
}

// The card the arguments name; a plain file given as a device is refused untouched.
RemovableCard chosenCard(RemovableCards& cards, const CardTarget& target,
                         const LanguageTable& texts) {
    std::vector<RemovableCard> found = cards.list();
    // With --image the first card found is used; an empty list means the file could not be read as
    // an image.
    if (!target.image.empty()) {
        if (found.empty()) throw UserError("not an image file: " + target.image);
        return found.front();
    }
    // findCard matches DEVICE against the listed cards, by device or mount point as "cards" shows
    // them.
    if (auto card = findCard(found, target.device)) return *card;
    std::string notCard = texts.text("Message", "NotSDDrive", "Not SD Card Drive");
    // A regular file given as DEVICE is refused with a hint to use --image, rather than being
    // opened as a card.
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
    // require_option(1) makes CLI11 accept exactly one option of the group, so DEVICE and --image
    // exclude each other and one of them is needed.
    card->require_option(1);
}

// What the flow told the user, as one line: "Format Fail: the card /dev/sdb1 was removed".
std::string oneLine(const std::vector<std::string>& messages) {
    std::string line;
    // Messages are joined by "; ", and each line break inside a message becomes ": ", so a title
    // and its text fit on one line.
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
    // --yes pre-answers the format confirmation keyed "InitSDCard", so the flow does not stop to
    // ask.
    if (arguments.yes) prompts.answers["InitSDCard"] = Answer::Yes;
    // The card type becomes the choice index of the "SelectSDType" question: sd is 0, sdhc is 1,
    // and other is 2, the only other value the option's check allows.
    if (!arguments.cardType.empty())
        prompts.choices["SelectSDType"] = arguments.cardType == "sd"     ? 0
                                          : arguments.cardType == "sdhc" ? 1
                                                                         : 2;
    // Values the flow takes from the application settings and the system. The video standard is
    // "ntsc" only for NTSC and "pal" for anything else.
    CardInitContext init;
    init.vendorKind = app.settings.vendorKind;
    init.programFolder = app.programFolder;
    init.documentsFolder = documentsFolder();
    init.timezoneMinutes = currentTimezoneMinutes();
    init.videoStandard = app.settings.videoStandard() == VideoStandard::Ntsc ? "ntsc" : "pal";
    DeviceTexts texts(app.texts);
    NothingLoaded nothingLoaded;
    ProgressPrinter progress;
    // The last service receives the card folder from the flow and prints it to stdout, while
    // progress and told messages go to stderr.
    CardInitServices services{
        prompts, texts, nothingLoaded, progress,
        [](const std::string& folder) { std::cout << "card folder: " << folder << "\n"; }};
    InitOutcome outcome =
        initialiseCard(card, *cards, {arguments.quick, arguments.keepSettings}, init, services);
    // A flow that did not finish reports what it told the user, or a fixed sentence when it told
    // nothing.
    if (outcome != InitOutcome::Done)
        throw UserError(prompts.told.empty() ? "the card was not initialised"
                                             : oneLine(prompts.toldTexts()));
    // On success the told messages are still shown, on stderr.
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

// Always exits 0, even when no card is found. Text mode prints one tab-separated line per card,
// with "-" for an unknown file system.
int runCards(const CardTarget& target, bool json) {
    std::unique_ptr<RemovableCards> cards = cardService(target);
    std::vector<RemovableCard> found = cards->list();
    if (json) {
        nlohmann::json list = nlohmann::json::array();
        for (const RemovableCard& card : found)
            list.push_back(cardJson(card));
        // JSON output also names the service that found the cards.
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
    // JSON is printed before the status check, so a failed repair still prints its JSON before the
    // error.
    if (json)
        std::cout << nlohmann::json{{"device", result.target},
                                    {"status", result.message},
                                    {"detail", result.detail},
                                    {"errorsFound", result.errorsFound},
                                    {"removed", result.removed}}
                         .dump(2)
                  << "\n";
    // Any status other than Success is an error carrying the message and, when present, its
    // detail.
    if (result.status != CheckDiskStatus::Success)
        throw UserError(result.message + (result.detail.empty() ? "" : ": " + result.detail));
    // In text mode the success message goes to stderr, so nothing goes to stdout.
    if (!json) std::cerr << result.message << "\n";
    return 0;
}

struct TestCardArguments {
    CardTarget target;
    bool full = false;
    bool json = false;
    bool yes = false;
};

int runTestCard(CliContext& context, const TestCardArguments& arguments) {
    AppContext& app = context.app();
    std::unique_ptr<RemovableCards> cards = cardService(arguments.target);
    RemovableCard card = chosenCard(*cards, arguments.target, app.texts);
    CliPrompts prompts(app.texts);
    // --yes pre-answers the whole-card question keyed "TestCardWhole" with Ok.
    if (arguments.yes) prompts.answers["TestCardWhole"] = Answer::Ok;
    DeviceTexts texts(app.texts);
    ProgressPrinter progress;
    CardTestReport report;
    CardTestOutcome outcome =
        runCardTest(card, *cards, arguments.full, prompts, texts, progress, report);
    // Only the Passed and Failed outcomes lead on to a report; any other outcome is an error.
    if (outcome != CardTestOutcome::Passed && outcome != CardTestOutcome::Failed)
        throw UserError(prompts.told.empty() ? "the card was not tested"
                                             : oneLine(prompts.toldTexts()));
    const MediumTestResult& medium = report.medium;
    if (arguments.json) {
        // firstBadOffset is always present in JSON, null unless the medium result holds one;
        // aliasedFrom and error appear only when set.
        nlohmann::json out = {{"device", card.device},
                              {"full", report.full},
                              {"testedBytes", medium.testedBytes},
                              {"verifiedBytes", medium.verifiedBytes},
                              {"writeMBps", medium.writeMBps()},
                              {"readMBps", medium.readMBps()},
                              {"firstBadOffset", nullptr},
                              {"fakeCapacity", medium.fakeCapacity()},
                              {"neededMBps", report.neededMBps},
                              {"keepsUp", report.keepsUp()}};
        if (medium.firstBadOffset) out["firstBadOffset"] = *medium.firstBadOffset;
        if (medium.aliasedFrom) out["aliasedFrom"] = *medium.aliasedFrom;
        if (!medium.error.empty()) out["error"] = medium.error;
        std::cout << out.dump(2) << "\n";
    } else {
        std::cout << cardTestSummary(texts, report) << "\n";
    }
    // A Failed test still prints its full report, then exits 1.
    return outcome == CardTestOutcome::Passed ? 0 : 1;
}

}  // namespace

void registerCardCommands(CLI::App& cli, CliContext& context) {
    // Each command's arguments live in a shared_ptr captured by its callbacks, since the command
    // runs later through context.run.
    auto tested = std::make_shared<TestCardArguments>();
    CLI::App* test = cli.add_subcommand(
        "test-card",
        "Test what a card really holds and how fast: its free space, or with --full the whole "
        "card");
    addTarget(test, tested->target);
    test->add_flag("--full", tested->full,
                   "Test the whole card (everything on it is erased; asks first)");
    test->add_flag("--yes", tested->yes, "Answer the question of --full with OK");
    test->add_flag("--json", tested->json, "Print one JSON document");
    test->final_callback([&context, tested] {
        context.run = [&context, tested] { return runTestCard(context, *tested); };
    });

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

    // "cards" takes no DEVICE, only an optional --image, so its state is a plain pair of target
    // and JSON flag.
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

#include "device/CardInitialiser.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/TestSupport.h"
#include "device/DeviceTestSupport.h"
#include "device/RecorderSettings.h"
#include "platform/ProcessRunner.h"

namespace dl {
namespace {

using Calls = std::vector<std::string>;
constexpr uint64_t kMb = 1 << 20;

ProcessResult mtools(const std::string& tool, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), tool);
    ProcessOptions options;
    options.environment = {"MTOOLS_SKIP_CHECK=1"};
    return runProcess(arguments, options);
}

// Cancels once the progress passes a position.
class CancellingHost : public NullWorkerHost {
  public:
    explicit CancellingHost(int cancelAbove) : cancelAbove_(cancelAbove) {}
    void setProgressPos(int pos) override {
        if (pos > cancelAbove_) requestCancel();
    }

  private:
    int cancelAbove_;
};

// The image file as a card whose service stops finding it once told so.
class VanishingCards : public RemovableCards {
  public:
    explicit VanishingCards(const std::string& image) : direct_(makeDirectCards(image)) {}
    bool gone = false;
    std::string serviceName() const override { return "test"; }
    std::vector<RemovableCard> list() override {
        return gone ? std::vector<RemovableCard>() : direct_->list();
    }
    CardStepResult unmount(const RemovableCard& card) override { return direct_->unmount(card); }
    CardStepResult mount(const RemovableCard& card) override { return direct_->mount(card); }
    CardStepResult format(const RemovableCard& card, const CardFormat& formatting,
                          const std::atomic<int>* cancel) override {
        return direct_->format(card, formatting, cancel);
    }
    CardStepResult check(const RemovableCard& card, const std::atomic<int>* cancel) override {
        return direct_->check(card, cancel);
    }
    CardStepResult repair(const RemovableCard& card) override { return direct_->repair(card); }

  private:
    std::unique_ptr<RemovableCards> direct_;
};

class CardInitialiserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        prompts_.answers["InitSDCard"] = Answer::Yes;
        context_.programFolder = dir_.file("program");
        context_.documentsFolder = dir_.file("documents");
        std::filesystem::create_directories(context_.programFolder);
        std::filesystem::create_directories(context_.documentsFolder);
        context_.timezoneMinutes = 540;
        context_.videoStandard = "pal";
    }
    std::string image(uint64_t megabytes) {
        std::string path = dir_.file("card.img");
        test::writeFile(path, "");
        std::filesystem::resize_file(path, megabytes * kMb);
        return path;
    }
    // Initialises the image as the card; reportedSize stands for a size the card does not
    // tell.
    InitOutcome run(const std::string& image, CardInitOptions options = {true, false},
                    WorkerHost* host = nullptr, std::optional<uint64_t> reportedSize = {}) {
        VanishingCards cards(image);
        return run(cards, options, host, reportedSize);
    }
    InitOutcome run(VanishingCards& cards, CardInitOptions options = {true, false},
                    WorkerHost* host = nullptr, std::optional<uint64_t> reportedSize = {}) {
        NullWorkerHost quiet;
        CardInitServices services{prompts_, texts_, data_, host ? *host : quiet, nullptr};
        RemovableCard card = cards.list().at(0);
        if (reportedSize) card.sizeBytes = *reportedSize;
        cards.gone = vanish_;
        return initialiseCard(card, cards, options, context_, services);
    }
    std::string fsck(const std::string& path) {
        return runProcess({"fsck.fat", "-n", "-v", path}).output;
    }
    std::string cardFile(const std::string& path, const std::string& relative) {
        return FatVolumeFiles(path).readFile(relative).value_or("(missing)");
    }

    test::TempDir dir_;
    LanguageTable languages_;
    DeviceTexts texts_{languages_};
    test::ScriptedPrompts prompts_;
    test::RecordingDataService data_;
    CardInitContext context_;
    bool vanish_ = false;
};

TEST(CardSizeClassTest, TheBoundaryIs3001Mb) {
    EXPECT_EQ(sizeClassFor(3000 * kMb), CardSizeClass::Small);
    EXPECT_EQ(sizeClassFor(3001 * kMb), CardSizeClass::Large);
    EXPECT_EQ(fatTypeFor(CardSizeClass::Small, 2047 * kMb), FatType::Fat16);
    EXPECT_EQ(fatTypeFor(CardSizeClass::Small, 2048 * kMb), FatType::Fat32);  // FAT16 can't
    EXPECT_EQ(fatTypeFor(CardSizeClass::Small, 0), FatType::Fat16);
    EXPECT_EQ(fatTypeFor(CardSizeClass::Large, 1 * kMb), FatType::Fat32);
}

struct FormatCase {
    uint64_t megabytes;
    const char* fatEntries;
};

void PrintTo(const FormatCase& row, std::ostream* out) {
    *out << row.megabytes << "MB";
}

class CardFormatTest : public CardInitialiserTest,
                       public ::testing::WithParamInterface<FormatCase> {};

TEST_P(CardFormatTest, FormatsWithTheRecorderLayout) {
    std::string card = image(GetParam().megabytes);
    ASSERT_EQ(run(card), InitOutcome::Done);
    std::string check = fsck(card);
    EXPECT_NE(check.find(GetParam().fatEntries), std::string::npos) << check;
    EXPECT_NE(check.find("32768 bytes per cluster"), std::string::npos);
    std::string info = mtools("minfo", {"-i", card, "::"}).output;
    EXPECT_NE(info.find("disk label=\"VAVEZARO3"), std::string::npos) << info;
    EXPECT_EQ(prompts_.keys(), (Calls{"InitSDCard", "InitSDCardOK"}));
    EXPECT_EQ(data_.calls, Calls{"close"});
}

INSTANTIATE_TEST_SUITE_P(Sizes, CardFormatTest,
                         ::testing::Values(FormatCase{1500, "16 bit entries"},
                                           FormatCase{2000, "16 bit entries"},
                                           FormatCase{3000, "32 bit entries"},
                                           FormatCase{3001, "32 bit entries"},
                                           FormatCase{4000, "32 bit entries"}));

TEST_F(CardInitialiserTest, WritesTheFolderTreeAndTheDefaultSettings) {
    std::string card = image(2000);
    test::writeFile(context_.programFolder + "/drivlook_0.1.0_amd64.deb", "package");
    ASSERT_EQ(run(card), InitOutcome::Done);
    std::string tree = mtools("mdir", {"-/", "-b", "-i", card, "::"}).output;
    for (const char* folder :
         {"config", "log", "audio/event", "audio/normal", "ch1/event", "ch1/normal", "ch2/event",
          "ch2/normal", "ch3/event", "ch3/normal", "memo", "pcsw"})
        EXPECT_NE(tree.find(std::string("::/") + folder + "/"), std::string::npos) << folder;
    EXPECT_NE(tree.find("::/config/set.ini"), std::string::npos) << tree;
    EXPECT_EQ(cardFile(card, "config/set.ini"), defaultSetIniBytes());
    EXPECT_EQ(cardFile(card, "pcsw/drivlook_0.1.0_amd64.deb"), "package");
    EXPECT_EQ(cardFile(card, "config/system.ini"), "(missing)");  // vendor kind 1
}

TEST_F(CardInitialiserTest, OtherVendorsGetSystemIni) {
    std::string card = image(2000);
    context_.vendorKind = 0;
    ASSERT_EQ(run(card), InitOutcome::Done);
    EXPECT_EQ(cardFile(card, "config/system.ini"), "[system]\r\ntimezone=540\r\nvideostd=pal\r\n");
}

TEST_F(CardInitialiserTest, KeptSettingsComeBackAndTheCopyIsRemoved) {
    std::string card = image(2000);
    ASSERT_EQ(run(card), InitOutcome::Done);
    ASSERT_TRUE(FatVolumeFiles(card).writeFile("config/set.ini", "[SET]\r\nUSECHANNEL2=1\r\n"));
    ASSERT_EQ(run(card, {true, true}), InitOutcome::Done);
    EXPECT_EQ(cardFile(card, "config/set.ini"), "[SET]\r\nUSECHANNEL2=1\r\n");
    EXPECT_FALSE(std::filesystem::exists(context_.documentsFolder + "/" + kSavedSettingsName));
    ASSERT_EQ(run(card, {true, false}), InitOutcome::Done);  // not kept: the default file
    EXPECT_EQ(cardFile(card, "config/set.ini"), defaultSetIniBytes());
}

TEST_F(CardInitialiserTest, KeepingSettingsOfACardWithoutThemWritesTheDefault) {
    std::string card = image(2000);
    ASSERT_EQ(run(card, {true, true}), InitOutcome::Done);
    EXPECT_EQ(cardFile(card, "config/set.ini"), defaultSetIniBytes());
}

TEST_F(CardInitialiserTest, ASmallCardIsRefusedBeforeAnyQuestion) {
    std::string card = image(1000);
    EXPECT_EQ(run(card), InitOutcome::UnsupportedSize);
    EXPECT_EQ(prompts_.keys(), Calls{"NotSuportSD"});
    EXPECT_TRUE(data_.calls.empty());
    EXPECT_EQ(fsck(card).find("32768 bytes per cluster"), std::string::npos);
}

TEST_F(CardInitialiserTest, DecliningLeavesTheCardAlone) {
    std::string card = image(2000);
    prompts_.answers["InitSDCard"] = Answer::No;
    EXPECT_EQ(run(card), InitOutcome::Declined);
    EXPECT_TRUE(data_.calls.empty());
    EXPECT_EQ(fsck(card).find("32768 bytes per cluster"), std::string::npos);
}

TEST_F(CardInitialiserTest, ACardThatIsGoneIsNotFormatted) {
    std::string card = image(2000);
    vanish_ = true;
    EXPECT_EQ(run(card, {true, false}), InitOutcome::FormatFailed);
    EXPECT_EQ(prompts_.keys(), (Calls{"InitSDCard", "FormatFail"}));
    EXPECT_EQ(fsck(card).find("32768 bytes per cluster"), std::string::npos);
}

TEST_F(CardInitialiserTest, TheQuestionNamesTheCard) {
    std::string card = image(2000);
    RemovableCard named = makeDirectCards(card)->list().at(0);
    PromptText question = initialiseQuestion(texts_, named);
    EXPECT_EQ(question.key(), "InitSDCard");
    EXPECT_EQ(question.in(texts_.table()),
              "Format and Init SD Card ?\n\n2.0 GB, Image file (" + named.device + ")");
}

TEST_F(CardInitialiserTest, CancellingTheFullFormatLeavesTheCardUnformatted) {
    std::string card = image(2000);
    CancellingHost host(10);
    EXPECT_EQ(run(card, {false, false}, &host), InitOutcome::FormatCancelled);
    EXPECT_EQ(prompts_.keys(), (Calls{"InitSDCard", "FormatCancel"}));
    EXPECT_EQ(fsck(card).find("32768 bytes per cluster"), std::string::npos);
}

TEST_F(CardInitialiserTest, AFullFormatChecksTheSurfaceFirst) {
    std::string card = image(1500);
    std::vector<int> positions;
    struct Recorder : NullWorkerHost {
        std::vector<int>* positions;
        void setProgressPos(int pos) override { positions->push_back(pos); }
    } host;
    host.positions = &positions;
    ASSERT_EQ(run(card, {false, false}, &host), InitOutcome::Done);
    EXPECT_GT(positions.size(), 10u);
    EXPECT_EQ(positions.back(), 100);
}

struct CardTypeCase {
    uint64_t megabytes;  // what the card holds; its size cannot be read
    int choice;
    InitOutcome outcome;
    const char* fatEntries;
};

void PrintTo(const CardTypeCase& row, std::ostream* out) {
    *out << "choice " << row.choice;
}

class CardTypeTest : public CardInitialiserTest,
                     public ::testing::WithParamInterface<CardTypeCase> {};

TEST_P(CardTypeTest, AnUnknownSizeAsksForTheCardType) {
    std::string card = image(GetParam().megabytes);
    prompts_.choices["SelectSDType"] = GetParam().choice;
    EXPECT_EQ(run(card, {true, false}, nullptr, 0), GetParam().outcome);
    EXPECT_EQ(prompts_.keys()[1], "SelectSDType");
    std::string check = fsck(card);
    EXPECT_EQ(check.find(GetParam().fatEntries) != std::string::npos,
              GetParam().outcome == InitOutcome::Done)
        << check;
}

INSTANTIATE_TEST_SUITE_P(
    Choices, CardTypeTest,
    ::testing::Values(CardTypeCase{2000, 0, InitOutcome::Done, "16 bit entries"},
                      CardTypeCase{4000, 1, InitOutcome::Done, "32 bit entries"},
                      CardTypeCase{2000, 2, InitOutcome::FormatCancelled, "bit entries"}));

}  // namespace
}  // namespace dl

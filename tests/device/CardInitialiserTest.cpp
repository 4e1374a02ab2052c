/*
 * Drives initialiseCard on zero-filled image files used as SD cards, then checks the result from
 * outside with fsck.fat and mtools. The checks cover the FAT width and cluster size chosen for
 * each size, the volume label, the folder tree, the settings files written, and which prompts and
 * data-service calls happened in which order. The fixture fills a CardInitContext with temporary
 * program and documents folders and answers the InitSDCard question Yes. run() takes the card from
 * a VanishingCards list and can then hide it, so the card disappears before the format. Root-only
 * cases attach images to loop devices for a card that is swapped or held between confirmation and
 * format, and a parameterised set checks that a card whose set.ini cannot first be saved is left
 * as it was.
 */
#include "device/CardInitialiser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "common/TestProcesses.h"
#include "common/TestSupport.h"
#include "device/DeviceTestSupport.h"
#include "device/RecorderSettings.h"
#include "platform/ProcessRunner.h"

namespace dl {
namespace {

using Calls = std::vector<std::string>;
// Sizes below are binary megabytes, e.g. 3001 * kMb = 3,146,776,576 bytes.
constexpr uint64_t kMb = 1 << 20;

ProcessResult mtools(const std::string& tool, std::vector<std::string> arguments) {
    // The tool name goes first, so the list is the whole command line.
    arguments.insert(arguments.begin(), tool);
    ProcessOptions options;
    // MTOOLS_SKIP_CHECK=1 tells mtools to skip its sanity checks of the FAT layout.
    options.environment = {"MTOOLS_SKIP_CHECK=1"};
    return runProcess(arguments, options);
}

// Cancels once the progress passes a position.
class CancellingHost : public NullWorkerHost {
  public:
    explicit CancellingHost(int cancelAbove) : cancelAbove_(cancelAbove) {}
    void setProgressPos(int pos) override {
        // Strictly above: with 10 the cancel comes at the first position of 11 or more.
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
        // Tests that decline override this answer.
        prompts_.answers["InitSDCard"] = Answer::Yes;
        context_.programFolder = dir_.file("program");
        context_.documentsFolder = dir_.file("documents");
        std::filesystem::create_directories(context_.programFolder);
        std::filesystem::create_directories(context_.documentsFolder);
        // 540 minutes and pal are what OtherVendorsGetSystemIni expects to find in system.ini.
        context_.timezoneMinutes = 540;
        context_.videoStandard = "pal";
    }
    std::string image(uint64_t megabytes) {
        // Each call recreates card.img at the given size, dropping whatever an earlier call wrote.
        std::string path = dir_.file("card.img");
        test::writeFile(path, "");
        std::filesystem::resize_file(path, megabytes * kMb);
        return path;
    }
    // Initialises the image as the card; reportedSize stands for a size the card does not
    // tell.
    InitOutcome run(const std::string& image, CardInitOptions options = {true, false},
                    WorkerHost* host = nullptr, std::optional<uint64_t> reportedSize = {}) {
        // Default options {true, false}: a false first field is the full format, which the
        // full-format tests pass, and the second field keeps the settings. A fresh VanishingCards
        // per call starts with gone false.
        VanishingCards cards(image);
        return run(cards, options, host, reportedSize);
    }
    InitOutcome run(VanishingCards& cards, CardInitOptions options = {true, false},
                    WorkerHost* host = nullptr, std::optional<uint64_t> reportedSize = {}) {
        NullWorkerHost quiet;
        CardInitServices services{prompts_, texts_, data_, host ? *host : quiet, nullptr};
        // The card is picked before gone is set from vanish_, so the flow gets a confirmed card
        // that a later lookup no longer finds. A reported size of 0 stands for a size the card
        // cannot tell, which makes the flow ask SelectSDType.
        RemovableCard card = cards.list().at(0);
        if (reportedSize) card.sizeBytes = *reportedSize;
        cards.gone = vanish_;
        return initialiseCard(card, cards, options, context_, services);
    }
    std::string fsck(const std::string& path) {
        // -n checks without writing and -v prints the FAT width (16 bit entries or 32 bit entries)
        // and the cluster size that the tests search for.
        return runProcess({"fsck.fat", "-n", "-v", path}).output;
    }
    std::string cardFile(const std::string& path, const std::string& relative) {
        // (missing) marks a file FatVolumeFiles cannot read, so absence compares as a string.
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

// The class changes between 3000 and 3001 MB; a small card still gets FAT32 from 2048 MB up, a
// small card of size 0 gets FAT16, and a large card gets FAT32 even at 1 MB.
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
    // Text fsck.fat must print for the expected FAT width.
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
    // Every size gets 32768-byte clusters.
    EXPECT_NE(check.find("32768 bytes per cluster"), std::string::npos);
    std::string info = mtools("minfo", {"-i", card, "::"}).output;
    // The volume label is checked by its prefix in minfo's output.
    EXPECT_NE(info.find("disk label=\"VAVEZARO3"), std::string::npos) << info;
    EXPECT_EQ(prompts_.keys(), (Calls{"InitSDCard", "InitSDCardOK"}));
    // The data service is asked to close once, with no other call.
    EXPECT_EQ(data_.calls, Calls{"close"});
}

// 1500 and 2000 MB are small and under 2048 MB, so FAT16; 3000 MB is small but over 2048 MB, so
// FAT32; 3001 and 4000 MB are large.
INSTANTIATE_TEST_SUITE_P(Sizes, CardFormatTest,
                         ::testing::Values(FormatCase{1500, "16 bit entries"},
                                           FormatCase{2000, "16 bit entries"},
                                           FormatCase{3000, "32 bit entries"},
                                           FormatCase{3001, "32 bit entries"},
                                           FormatCase{4000, "32 bit entries"}));

TEST_F(CardInitialiserTest, WritesTheFolderTreeAndTheDefaultSettings) {
    std::string card = image(2000);
    // A file in the program folder must be copied into the card's pcsw folder.
    test::writeFile(context_.programFolder + "/drivlook_0.1.0_amd64.deb", "package");
    ASSERT_EQ(run(card), InitOutcome::Done);
    // -/ lists recursively and -b prints bare paths such as ::/config/set.ini.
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
    // With vendor kind 0, system.ini gets CRLF lines built from timezoneMinutes and videoStandard.
    EXPECT_EQ(cardFile(card, "config/system.ini"), "[system]\r\ntimezone=540\r\nvideostd=pal\r\n");
}

TEST_F(CardInitialiserTest, KeptSettingsComeBackAndTheCopyIsRemoved) {
    std::string card = image(2000);
    ASSERT_EQ(run(card), InitOutcome::Done);
    // Settings changed on the card after its first initialisation.
    ASSERT_TRUE(FatVolumeFiles(card).writeFile("config/set.ini", "[SET]\r\nUSECHANNEL2=1\r\n"));
    // Keeping them saves the card's set.ini in the documents folder before the format, writes it
    // back afterwards and deletes the saved copy.
    ASSERT_EQ(run(card, {true, true}), InitOutcome::Done);
    EXPECT_EQ(cardFile(card, "config/set.ini"), "[SET]\r\nUSECHANNEL2=1\r\n");
    EXPECT_FALSE(std::filesystem::exists(context_.documentsFolder + "/" + kSavedSettingsName));
    ASSERT_EQ(run(card, {true, false}), InitOutcome::Done);  // not kept: the default file
    EXPECT_EQ(cardFile(card, "config/set.ini"), defaultSetIniBytes());
}

TEST_F(CardInitialiserTest, KeepingSettingsOfACardWithoutThemWritesTheDefault) {
    std::string card = image(2000);
    // A blank image has no set.ini to keep; the default file is written and the run still
    // succeeds.
    ASSERT_EQ(run(card, {true, true}), InitOutcome::Done);
    EXPECT_EQ(cardFile(card, "config/set.ini"), defaultSetIniBytes());
}

TEST_F(CardInitialiserTest, ASmallCardIsRefusedBeforeAnyQuestion) {
    std::string card = image(1000);
    // 1000 MB is refused with NotSuportSD before InitSDCard is asked; the data service is never
    // called and fsck finds no 32768-byte clusters, so no format happened.
    EXPECT_EQ(run(card), InitOutcome::UnsupportedSize);
    EXPECT_EQ(prompts_.keys(), Calls{"NotSuportSD"});
    EXPECT_TRUE(data_.calls.empty());
    EXPECT_EQ(fsck(card).find("32768 bytes per cluster"), std::string::npos);
}

TEST_F(CardInitialiserTest, DecliningLeavesTheCardAlone) {
    std::string card = image(2000);
    prompts_.answers["InitSDCard"] = Answer::No;
    // Answering No ends the flow with no call on the data service and the image unformatted.
    EXPECT_EQ(run(card), InitOutcome::Declined);
    EXPECT_TRUE(data_.calls.empty());
    EXPECT_EQ(fsck(card).find("32768 bytes per cluster"), std::string::npos);
}

TEST_F(CardInitialiserTest, ACardThatIsGoneIsNotFormatted) {
    std::string card = image(2000);
    vanish_ = true;
    // The question is asked while the card is listed; the format step then cannot find it, so
    // FormatFail is told and the image stays unformatted.
    EXPECT_EQ(run(card, {true, false}), InitOutcome::FormatFailed);
    EXPECT_EQ(prompts_.keys(), (Calls{"InitSDCard", "FormatFail"}));
    EXPECT_EQ(fsck(card).find("32768 bytes per cluster"), std::string::npos);
}

TEST_F(CardInitialiserTest, TheQuestionNamesTheCard) {
    std::string card = image(2000);
    RemovableCard named = makeDirectCards(card)->list().at(0);
    PromptText question = initialiseQuestion(texts_, named);
    // The key stays InitSDCard while the text, taken from the texts' table, adds the card's size
    // and description below the question.
    EXPECT_EQ(question.key(), "InitSDCard");
    EXPECT_EQ(question.in(texts_.table()),
              "Format and Init SD Card ?\n\n2.0 GB, Image file (" + named.device + ")");
}

TEST_F(CardInitialiserTest, CancellingTheFullFormatLeavesTheCardUnformatted) {
    std::string card = image(2000);
    CancellingHost host(10);
    // The full format reports progress the host can cancel on; passing 10 stops it with
    // FormatCancelled before the image is formatted.
    EXPECT_EQ(run(card, {false, false}, &host), InitOutcome::FormatCancelled);
    EXPECT_EQ(prompts_.keys(), (Calls{"InitSDCard", "FormatCancel"}));
    EXPECT_EQ(fsck(card).find("32768 bytes per cluster"), std::string::npos);
}

TEST_F(CardInitialiserTest, AFullFormatChecksTheSurfaceFirst) {
    std::string card = image(1500);
    std::vector<int> positions;
    struct Recorder : NullWorkerHost {
        std::vector<int>* positions;
        // Records every position reported during the full format.
        void setProgressPos(int pos) override { positions->push_back(pos); }
    } host;
    host.positions = &positions;
    ASSERT_EQ(run(card, {false, false}, &host), InitOutcome::Done);
    // More than ten positions, ending at 100, show the surface check reporting progress through to
    // the end.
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

// reportedSize 0 makes the size unknown, so the second prompt must be SelectSDType, and the choice
// index picks the card type.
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

// Choice 0 formats as the small type, 1 as the large type and 2 cancels; bit entries matches both
// widths, so for the cancelled row fsck must report neither.
INSTANTIATE_TEST_SUITE_P(
    Choices, CardTypeTest,
    ::testing::Values(CardTypeCase{2000, 0, InitOutcome::Done, "16 bit entries"},
                      CardTypeCase{4000, 1, InitOutcome::Done, "32 bit entries"},
                      CardTypeCase{2000, 2, InitOutcome::FormatCancelled, "bit entries"}));

// A loop device is a card in a reader: the user confirms the card at /dev/loopN, and before
// the format begins another image is attached there, or something holds the device.
class LoopCardTest : public CardInitialiserTest {
  protected:
    void SetUp() override {
        CardInitialiserTest::SetUp();
        // Skipped unless root; the first image is initialised as a card and attached to the first
        // free loop device, whose path losetup --show prints on the first line.
        if (::geteuid() != 0) GTEST_SKIP() << "loop devices need root";
        first_ = image(2000);
        ASSERT_EQ(run(first_), InitOutcome::Done);
        ProcessResult attached = runProcess({"losetup", "-f", "--show", first_});
        if (attached.exitCode != 0) GTEST_SKIP() << "no loop device here: " << attached.output;
        loop_ = attached.output.substr(0, attached.output.find('\n'));
    }
    void TearDown() override {
        // Detached only while loop_ still names a device this test attached.
        if (!loop_.empty()) runProcess({"losetup", "-d", loop_});
    }
    // Calls initialiseCard directly with a card confirmed earlier and the device list, without
    // VanishingCards.
    InitOutcome initialise(const RemovableCard& card, RemovableCards& cards) {
        NullWorkerHost quiet;
        CardInitServices services{prompts_, texts_, data_, quiet, nullptr};
        return initialiseCard(card, cards, {true, false}, context_, services);
    }

    std::string first_, loop_;
};

TEST_F(LoopCardTest, AnotherImageAttachedAtTheSameDeviceIsNotFormatted) {
    std::unique_ptr<RemovableCards> cards = makeDirectCards();
    std::optional<RemovableCard> confirmed = findCard(cards->list(), loop_);
    ASSERT_TRUE(confirmed);
    // The confirmed card's description carries a UUID, so a changed card can be told apart.
    EXPECT_NE(confirmed->description().find(", UUID "), std::string::npos);
    std::string second = dir_.file("second.img");
    test::writeFile(second, "");
    // 2100 MB and unformatted, attached at the same loop device once the first image is detached.
    std::filesystem::resize_file(second, 2100 * kMb);
    ASSERT_EQ(runProcess({"losetup", "-d", loop_}).exitCode, 0);
    ProcessResult reattached = runProcess({"losetup", loop_, second});
    if (reattached.exitCode != 0) {
        // Another test took the free device meanwhile.
        loop_.clear();
        GTEST_SKIP() << "the loop device was taken: " << reattached.output;
    }

    // The card passed in is the one confirmed before the swap; the flow must notice the device now
    // holds another image and refuse.
    EXPECT_EQ(initialise(*confirmed, *cards), InitOutcome::FormatFailed);
    std::string told = prompts_.allTexts().back();
    EXPECT_NE(told.find("Format Fail\nThe card was changed: the model Loop device of " + first_ +
                        " is now Loop device of " + second + "; the size 2.0 GB"),
              std::string::npos)
        << told;
    // The second image is left without a format.
    EXPECT_EQ(fsck(second).find("32768 bytes per cluster"), std::string::npos);
}

TEST_F(LoopCardTest, ADeviceSomethingHoldsIsNotFormatted) {
    std::unique_ptr<RemovableCards> cards = makeDirectCards();
    std::optional<RemovableCard> confirmed = findCard(cards->list(), loop_);
    ASSERT_TRUE(confirmed);
    // A recording written through the device, which must survive the failed attempt.
    ASSERT_TRUE(FatVolumeFiles(loop_).writeFile("ch1/event/0001.vdd", "a recording"));
    // Another program holds the device exclusively (as a mount does).
    int held = ::open(loop_.c_str(), O_RDONLY | O_EXCL);
    ASSERT_GE(held, 0);
    // The flow runs while the exclusive open is held; the device is released only after it
    // returns.
    EXPECT_EQ(initialise(*confirmed, *cards), InitOutcome::FormatFailed);
    ::close(held);
    // The message passes on the system's busy error.
    EXPECT_NE(prompts_.allTexts().back().find("Device or resource busy"), std::string::npos)
        << prompts_.allTexts().back();
    EXPECT_EQ(cardFile(loop_, "ch1/event/0001.vdd"), "a recording");
}

// "Backup configuration file" ticked: when the card's set.ini cannot be kept, nothing on the
// card changes and the user is told why.
struct SettingsNotKeptCase {
    const char* name;
    const char* told;  // part of the reason told
};

void PrintTo(const SettingsNotKeptCase& row, std::ostream* out) {
    *out << row.name;
}

class SettingsFirstTest : public CardInitialiserTest,
                          public ::testing::WithParamInterface<SettingsNotKeptCase> {};

TEST_P(SettingsFirstTest, ACardWhoseSettingsCannotBeKeptIsNotTouched) {
    const std::string name = GetParam().name;
    // A card a normal user cannot read: only such a user meets it.
    if (name == "CardUnreadable")
        if (auto child = test::rerunAsNormalUser()) {
            EXPECT_EQ(child->exitCode, 0) << child->out << child->err;
            EXPECT_NE(child->out.find("[  PASSED  ] 1 test"), std::string::npos) << child->out;
            return;
        }
    std::string card = image(2000);
    // The card is formatted and given custom settings and a recording; data_.calls is cleared so
    // the final check sees only calls from the failing run.
    ASSERT_EQ(run(card), InitOutcome::Done);
    const std::string settings = "[SET]\r\nUSECHANNEL2=1\r\n";
    ASSERT_TRUE(FatVolumeFiles(card).writeFile("config/set.ini", settings));
    ASSERT_TRUE(FatVolumeFiles(card).writeFile("ch1/event/0001.vdd", "a recording"));
    data_.calls.clear();

    std::string fullDisk = dir_.file("full");
    // Mode 0 on the image makes the card's set.ini unreadable.
    if (name == "CardUnreadable") ::chmod(card.c_str(), 0);
    // A documents folder that does not exist.
    if (name == "NoDocumentsFolder") context_.documentsFolder = dir_.file("no-documents");
    if (name == "DiskFull") {
        if (::geteuid() != 0) GTEST_SKIP() << "a full disk is a small tmpfs, mounted by root";
        std::filesystem::create_directories(fullDisk);
        // A 64 KiB tmpfs filled by dd, which tries to write 400 KiB of zeros, leaves no room for
        // the saved copy.
        ASSERT_EQ(
            runProcess({"mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", fullDisk}).exitCode, 0);
        runProcess({"dd", "if=/dev/zero", "of=" + fullDisk + "/filler", "bs=4k", "count=100"});
        context_.documentsFolder = fullDisk;
    }
    InitOutcome outcome = run(card, {true, true});
    // Unmounted and the image's mode restored before the checks, so cardFile can read the card
    // again.
    if (name == "DiskFull") runProcess({"umount", fullDisk});
    ::chmod(card.c_str(), 0600);

    EXPECT_EQ(outcome, InitOutcome::SettingsNotSaved);
    // The first two keys come from the setup run; the failing run asks InitSDCard and then tells
    // KeepConfigFail.
    ASSERT_EQ(prompts_.keys(),
              (Calls{"InitSDCard", "InitSDCardOK", "InitSDCard", "KeepConfigFail"}));
    std::string told = prompts_.allTexts().back();
    EXPECT_NE(told.find("The card's settings could not be saved; the card was not formatted\n"),
              std::string::npos)
        << told;
    EXPECT_NE(told.find(GetParam().told), std::string::npos) << told;
    EXPECT_TRUE(data_.calls.empty());  // nothing loaded was closed either
    EXPECT_EQ(cardFile(card, "config/set.ini"), settings);
    EXPECT_EQ(cardFile(card, "ch1/event/0001.vdd"), "a recording");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFirstTest,
    ::testing::Values(SettingsNotKeptCase{"CardUnreadable", "the card's set.ini: cannot read "},
                      SettingsNotKeptCase{"NoDocumentsFolder", "there is no Documents folder"},
                      SettingsNotKeptCase{"DiskFull",
                                          "drivlook-card-set.ini: No space left on device"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CardInitialiserTest, AFormatThatFailedBeforeWritingLeavesNoCopyBehind) {
    std::string card = image(2000);
    ASSERT_EQ(run(card), InitOutcome::Done);
    ASSERT_TRUE(FatVolumeFiles(card).writeFile("config/set.ini", "[SET]\r\nUSECHANNEL2=1\r\n"));
    // The card goes missing before the format: it still holds its settings, so no copy is
    // left behind.
    vanish_ = true;
    EXPECT_EQ(run(card, {true, true}), InitOutcome::FormatFailed);
    // The copy saved before the failed format must not be left in the documents folder.
    EXPECT_FALSE(std::filesystem::exists(context_.documentsFolder + "/" + kSavedSettingsName));
}

}  // namespace
}  // namespace dl

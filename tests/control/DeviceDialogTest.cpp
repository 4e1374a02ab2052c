// The device dialogs driven as a user would: edits saved to a card's set.ini, an image
// file initialised from the format dialog, a backup run and a backup cancelled.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "common/TestSupport.h"
#include "control/device/CDlgBackup.h"
#include "control/device/CDlgFormatSD.h"
#include "control/device/CDlgInitData.h"
#include "control/device/CDlgSetting.h"
#include "control/device/DeviceDialogs.h"
#include "control/device/DialogWorkerHost.h"
#include "device/DeviceTestSupport.h"
#include "device/RecorderSettings.h"
#include "platform/FatTools.h"
#include "platform/ProfileFile.h"
#include "samplecard/SampleCard.h"

namespace dl {
namespace {

using Keys = std::vector<std::pair<std::string, int>>;
using Calls = std::vector<std::string>;

// Reads one integer from the card's set.ini; the -99 fallback makes a key missing from the file
// fail its expectation visibly instead of passing as 0.
int setIniValue(const std::string& card, const std::string& key) {
    return ProfileFile::readInt(cardSettingsPath(card, kSetIni), kSetSection, key, -99);
}

// Picks the entry by its item data, not by its text or position. A missing value fails here, and
// ASSERT_GE then returns only from this helper.
void selectValue(QComboBox* box, int value) {
    int index = box->findData(value);
    ASSERT_GE(index, 0) << "no entry " << value;
    box->setCurrentIndex(index);
}

// Collects every entry's item data in display order, so a test compares the choices offered, order
// included, with one vector.
std::vector<int> valuesOf(QComboBox* box) {
    std::vector<int> values;
    for (int i = 0; i < box->count(); ++i)
        values.push_back(box->itemData(i).toInt());
    return values;
}

// One scripted run of the settings dialog. edit changes the freshly built dialog's controls,
// answers replies to prompts by key, and the other fields are checked after OK.
struct SettingCase {
    const char* name;
    std::function<void(CDlgSetting&)> edit;
    std::map<std::string, Answer> answers;
    Keys saved;    // set.ini values after OK
    Calls calls;   // what the viewer was asked to do with its recordings
    bool written;  // whether the settings were saved
};

// Lets gtest print a parameter row by its name rather than as raw bytes.
void PrintTo(const SettingCase& row, std::ostream* out) {
    *out << row.name;
}

class DeviceSettingDialog : public ::testing::TestWithParam<SettingCase> {
  protected:
    // The zone is fixed before any dialog reads the time. Writing the default settings file gives
    // every case the same set.ini to start from.
    DeviceSettingDialog() {
        test::setTimeZone("KST-9");
        card_ = dir_.path();
        writeDefaultSettingsFile(card_);
    }
    DeviceSettingServices services(int vendorKind = 1) {
        return {prompts_, texts_, devices_, data_, {vendorKind, 540, ""}, dir_.path(), {}};
    }
    DeviceSettingContext context(int vendorKind = 1) {
        return {vendorKind, std::nullopt, VideoStandard::Pal};
    }

    // Declared first, so it is built before the constructor assigns card_ from it, and destroyed
    // after the other members.
    test::TempDir dir_;
    std::string card_;
    LanguageTable languages_;
    // Members initialise in declaration order, so languages_ must stay above texts_, which is
    // built from it.
    DeviceTexts texts_{languages_};
    test::ScriptedPrompts prompts_;
    // Records, in order, what the dialog asked the viewer to do with its recordings ("backup",
    // "close", "delete").
    test::RecordingDataService data_;
    test::FakeBlockDevices devices_;
};

TEST_P(DeviceSettingDialog, EditsAreSavedToTheCard) {
    const SettingCase& row = GetParam();
    prompts_.answers = row.answers;
    // The dialog starts from the settings as read from the card, so a row's saved values are the
    // edit applied to the defaults.
    CDlgSetting dialog(card_, readRecorderSettings(card_, std::nullopt), context(), services());
    row.edit(dialog);
    // OK goes through the SaveCurSetting prompt, so a No there leaves the dialog Rejected and
    // set.ini as it was.
    dialog.accept();
    EXPECT_EQ(dialog.result(), row.written ? QDialog::Accepted : QDialog::Rejected);
    for (const auto& [key, value] : row.saved)
        EXPECT_EQ(setIniValue(card_, key), value) << key;
    EXPECT_EQ(data_.calls, row.calls);
    // The streamed message is only evaluated when the expectation fails, so front() is only
    // reached when the list is not empty.
    EXPECT_TRUE(prompts_.unexpected.empty()) << prompts_.unexpected.front();
}

// Answers only the save prompt; any further prompt in a row using it lands in unexpected and fails
// the test.
const std::map<std::string, Answer> kSaveOk{{"SaveCurSetting", Answer::Yes}};

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceSettingDialog,
    ::testing::Values(SettingCase{"FrameRateAndTriggers",
                                  [](CDlgSetting& d) {
                                      // Frame rate 30 is expected both as PRERECINT1 and
                                      // POSTRECINT3, so the chosen rate is written into more than
                                      // one key.
                                      selectValue(d.frameRateList(), 30);
                                      selectValue(d.videoQualityList(), 2);
                                      d.switchBox()->setChecked(false);
                                      d.simpleModeBox()->setChecked(false);
                                      // The entry with data 4 is expected as ACCSEN=8, so the
                                      // list's data is not the number stored in the file.
                                      selectValue(d.sensitivityList(), 4);
                                      selectValue(d.triggerLevelList(2), 0);
                                      selectValue(d.carPulseList(), 3);
                                      selectValue(d.recordAudioList(), 0);
                                  },
                                  kSaveOk,
                                  {{"PRERECINT1", 30},
                                   {"POSTRECINT3", 30},
                                   {"VIDEOQUALITY2", 2},
                                   {"TRGSET", 1},
                                   {"ACCSEN", 8},
                                   {"ACCSENZ", 0},
                                   {"CARPULSETYPE", 3},
                                   {"RECAUDIO", 0}},
                                  {},
                                  true},
                      SettingCase{"DeclinedSavesNothing",
                                  [](CDlgSetting& d) { selectValue(d.frameRateList(), 1); },
                                  {{"SaveCurSetting", Answer::No}},
                                  {{"PRERECINT1", 10}},
                                  {},
                                  false},
                      SettingCase{"SecondChannelDeletesRecordings",
                                  [](CDlgSetting& d) {
                                      // Enabling the second channel as an event channel asks
                                      // RemoveData; answered No, the viewer is only told to close
                                      // and delete. The next row answers Yes and gets "backup"
                                      // first.
                                      d.useBox(1)->setChecked(true);
                                      // Index 1 is saved as RECINGMODE2=2, so the stored mode is
                                      // not the list index.
                                      d.modeList(1)->setCurrentIndex(1);  // "Event Mode"
                                  },
                                  {{"SaveCurSetting", Answer::Yes},
                                   {"RemoveData", Answer::No},
                                   {"DeleteDataContinue", Answer::Yes}},
                                  {{"USECHANNEL2", 1}, {"RECINGMODE2", 2}, {"MAXEVENTNUM", 15}},
                                  {"close", "delete"},
                                  true},
                      SettingCase{"AllEventChannelsKeepTheMaximum",
                                  [](CDlgSetting& d) { d.modeList(0)->setCurrentIndex(1); },
                                  {{"SaveCurSetting", Answer::Yes}, {"RemoveData", Answer::Yes}},
                                  {{"RECINGMODE1", 2}, {"MAXEVENTNUM", 1000}},
                                  {"backup", "close", "delete"},
                                  true},
                      SettingCase{"DefaultRestoresTheReadDefaults",
                                  [](CDlgSetting& d) {
                                      // These edits are made before Default is clicked, and the
                                      // saved PRERECINT1 and RECMOD are the defaults, not 1. The
                                      // click discards earlier choices.
                                      selectValue(d.frameRateList(), 1);
                                      selectValue(d.writingModeList(), 1);
                                      d.defaultButton()->click();
                                  },
                                  kSaveOk,
                                  {{"PRERECINT1", 10}, {"RECMOD", 2}, {"ACCSEN", 5}},
                                  {},
                                  true}),
    [](const auto& info) { return std::string(info.param.name); });

// The first channel's box is disabled, so one channel is always in use. Each added channel drops
// the highest rate: {1..30} for one channel, no 30 for two, no 15 for three.
TEST_F(DeviceSettingDialog, ChannelsDriveTheFrameRatesAndEventRecordChoices) {
    CDlgSetting dialog(card_, readRecorderSettings(card_, std::nullopt), context(), services());
    EXPECT_EQ(dialog.tabs()->tabText(0), "Record");
    EXPECT_EQ(dialog.tabs()->tabText(1), "System");
    EXPECT_FALSE(dialog.useBox(0)->isEnabled());
    EXPECT_EQ(valuesOf(dialog.frameRateList()), (std::vector<int>{1, 5, 10, 15, 30}));
    // With no event channel, the event-record list offers only 0.
    EXPECT_EQ(valuesOf(dialog.eventRecordList()), std::vector<int>{0});
    selectValue(dialog.frameRateList(), 30);
    dialog.useBox(1)->setChecked(true);
    EXPECT_EQ(valuesOf(dialog.frameRateList()), (std::vector<int>{1, 5, 10, 15}));
    // The selected 30 is no longer offered, and the selection drops to 15, the highest rate left.
    EXPECT_EQ(dialog.frameRateList()->currentData().toInt(), 15);
    dialog.useBox(2)->setChecked(true);
    EXPECT_EQ(valuesOf(dialog.frameRateList()), (std::vector<int>{1, 5, 10}));
    dialog.modeList(2)->setCurrentIndex(1);
    // One event channel among recording ones offers 15, 30 and 50 events. With every channel in
    // event mode only 1000 is offered, and the record time list is disabled.
    EXPECT_EQ(valuesOf(dialog.eventRecordList()), (std::vector<int>{15, 30, 50}));
    for (size_t n = 0; n < 3; ++n)
        dialog.modeList(n)->setCurrentIndex(1);
    EXPECT_EQ(valuesOf(dialog.eventRecordList()), std::vector<int>{1000});
    EXPECT_FALSE(dialog.recordTimeList()->isEnabled());
}

// The spin box keeps hundredths between 10 and 200 and shows two decimals: 250 clamps to 200
// ("2.00"), 5 rises to 10 ("0.10"), and 125 stays as "1.25".
TEST_F(DeviceSettingDialog, SpinControlsKeepTheirRange) {
    CDlgSetting dialog(card_, readRecorderSettings(card_, std::nullopt), context(), services());
    HundredthsSpinBox* spin = dialog.adjustSpin(0);
    for (auto [set, kept, text] :
         {std::tuple{250, 200, "2.00"}, std::tuple{5, 10, "0.10"}, std::tuple{125, 125, "1.25"}}) {
        spin->setValue(set);
        EXPECT_EQ(spin->value(), kept);
        EXPECT_EQ(spin->text(), text);
    }
}

TEST_F(DeviceSettingDialog, VideoTypeAndManualTimeFollowTheVendor) {
    prompts_.answers = kSaveOk;
    // Vendor kind 1 hides the video type list; kind 2 shows it, preselecting index 1 for a PAL
    // context.
    CDlgSetting hidden(card_, readRecorderSettings(card_, std::nullopt), context(1), services(1));
    EXPECT_TRUE(hidden.videoTypeList()->isHidden());

    CDlgSetting shown(card_, readRecorderSettings(card_, std::nullopt), context(2), services(2));
    EXPECT_FALSE(shown.videoTypeList()->isHidden());
    EXPECT_EQ(shown.videoTypeList()->currentIndex(), 1);  // the locale's PAL
    // The date field is enabled only while manual time is ticked.
    EXPECT_FALSE(shown.dateField()->isEnabled());
    shown.manualTimeBox()->setChecked(true);
    EXPECT_TRUE(shown.dateField()->isEnabled());
    shown.dateField()->setDate(QDate(2013, 2, 3));
    shown.timeField()->setTime(QTime(4, 5, 6));
    shown.videoTypeList()->setCurrentIndex(0);
    // OK writes LOCALTIME as "yyyy.MM.dd;hh:mm:ss" into the time ini, and video type index 0
    // writes "ntsc" to the system ini.
    shown.accept();
    std::string config = card_ + "/config/";
    EXPECT_EQ(ProfileFile::readString(config + kTimeIni, kSetSection, "LOCALTIME", ""),
              "2013.02.03;04:05:06");
    EXPECT_EQ(ProfileFile::readString(config + kSystemIni, kSystemSection, "videostd", ""), "ntsc");
}

TEST_F(DeviceSettingDialog, CopyPcSoftwarePutsTheInstallerOnTheCard) {
    test::TempDir program;
    DeviceSettingServices withProgram = services();
    withProgram.programFolder = program.path();
    CDlgSetting dialog(card_, readRecorderSettings(card_, std::nullopt), context(), withProgram);
    // With an empty program folder the click only tells NoPcSoftware. After a .deb appears, the
    // next click copies it under pcsw/ and tells CopyOK.
    dialog.copySoftwareButton()->click();  // no package yet
    test::writeFile(program.file("drivlook_0.1.0_amd64.deb"), "package");
    dialog.copySoftwareButton()->click();
    EXPECT_EQ(prompts_.keys(), (Calls{"NoPcSoftware", "CopyOK"}));
    EXPECT_EQ(test::readFile(card_ + "/pcsw/drivlook_0.1.0_amd64.deb"), "package");
}

TEST_F(DeviceSettingDialog, InitializeDataDeletesRecordingsAndTheSettingsFile) {
    // Only the confirmation is answered. The two completion messages are told, not asked, so they
    // need no answer.
    prompts_.answers["DeleteRecData"] = Answer::Yes;
    CDlgInitData dialog(card_, prompts_, texts_, data_);
    dialog.deleteRecordedBox()->setChecked(true);
    dialog.initialiseConfigBox()->setChecked(true);
    dialog.accept();
    EXPECT_EQ(prompts_.keys(),
              (Calls{"DeleteRecData", "CompleteDeleteData", "CompleteDeleteConfig"}));
    EXPECT_EQ(data_.calls, (Calls{"close", "delete"}));
    // Initialising the config removes set.ini from the card instead of rewriting it with defaults.
    EXPECT_FALSE(std::filesystem::exists(cardSettingsPath(card_, kSetIni)));
}

struct FormatCase {
    const char* name;
    uint64_t megabytes;
    InitOutcome outcome;
    Calls asked;
};

void PrintTo(const FormatCase& row, std::ostream* out) {
    *out << row.name;
}

class FormatDialog : public ::testing::TestWithParam<FormatCase> {
  protected:
    test::TempDir dir_;
    LanguageTable languages_;
    DeviceTexts texts_{languages_};
    test::ScriptedPrompts prompts_;
    test::RecordingDataService data_;
};

TEST_P(FormatDialog, InitialisesAnImageFile) {
    const FormatCase& row = GetParam();
    std::string image = dir_.file("card.img");
    // resize_file needs an existing file, so an empty one is written first and then grown.
    test::writeFile(image, "");
    std::filesystem::resize_file(image, row.megabytes << 20);
    prompts_.answers["InitSDCard"] = Answer::Yes;
    CardInitContext context;
    context.vendorKind = 2;
    context.documentsFolder = dir_.path();
    context.timezoneMinutes = 540;
    context.videoStandard = "pal";
    // Offers the image file as the only card, so the list holds exactly one entry.
    std::unique_ptr<RemovableCards> cards = makeDirectCards(image);
    CDlgFormatSD dialog(*cards, image, context, {prompts_, texts_, data_, nullptr});
    EXPECT_EQ(dialog.cardList()->count(), 1);
    dialog.quickFormatBox()->setChecked(true);
    // The spy is attached before Start, so a run that ends quickly is still caught.
    QSignalSpy ended(&dialog, &CDlgFormatSD::runEnded);
    dialog.startButton()->click();
    EXPECT_FALSE(dialog.startButton()->isEnabled());
    // The spy's wait runs the event loop, so the worker's progress and end signals reach the
    // dialog meanwhile.
    ASSERT_TRUE(ended.wait(120000));
    EXPECT_EQ(dialog.outcome(), row.outcome);
    EXPECT_EQ(prompts_.keys(), row.asked);
    EXPECT_TRUE(dialog.startButton()->isEnabled());
    EXPECT_FALSE(dialog.cancelButton()->isEnabled());
    bool done = row.outcome == InitOutcome::Done;
    EXPECT_EQ(dialog.result(), done ? QDialog::Accepted : QDialog::Rejected);
    // A finished run leaves the bar at 100; a refused one leaves it at 0.
    EXPECT_EQ(dialog.progressBar()->value(), done ? 100 : 0);
    // The image is read as a FAT volume. set.ini exists only after a finished run, so a refused
    // size writes nothing.
    FatVolumeFiles card(image);
    EXPECT_EQ(card.readFile("config/set.ini").has_value(), done);
    if (done) {
        EXPECT_EQ(card.readFile("config/set.ini"), defaultSetIniBytes());
        EXPECT_EQ(card.readFile("config/system.ini"), systemIniBytes(540, "pal"));
    }
}

// The 1000 MB image is refused with NotSuportSD before the InitSDCard confirmation is ever asked.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatDialog,
    ::testing::Values(
        FormatCase{"Card2000Mb", 2000, InitOutcome::Done, {"InitSDCard", "InitSDCardOK"}},
        FormatCase{"Card1000MbRefused", 1000, InitOutcome::UnsupportedSize, {"NotSuportSD"}}),
    [](const auto& info) { return std::string(info.param.name); });

// What the window's "SD Initialize" shows: only the removable cards found, never a field to
// type into, so a regular file (a disk image of a virtual machine, a video) cannot be
// formatted, even when it is the folder the window suggests.
TEST(FormatDialogOfTheWindow, CannotReachARegularFile) {
    test::TempDir dir;
    std::string file = dir.file("virtual-machine.img");
    test::writeFile(file, std::string(4096, 'x'));
    // Unlike the fixtures, this test initialises a full application context from the program
    // folder, as the window would.
    AppContext app;
    AppContext::initialise(app, DRIVLOOK_PROGRAM_DIR);
    test::RecordingDataService data;
    bool seen = false;
    QTimer user;
    // The modal dialog runs its own event loop inside runSdInitializeDialog. This timer plays the
    // user from within that loop.
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CDlgFormatSD*>(QApplication::activeModalWidget());
        // Ticks before the dialog is shown, or after it closed, find no modal widget and do
        // nothing.
        if (!dialog) return;
        seen = true;
        EXPECT_TRUE(dialog->findChildren<QLineEdit*>().isEmpty());
        for (int i = 0; i < dialog->cardList()->count(); ++i)
            EXPECT_NE(dialog->cardList()->itemData(i).toString().toStdString(), file);
        if (dialog->cardList()->count() == 0) {
            EXPECT_FALSE(dialog->startButton()->isEnabled());
        }
        // Closing ends the modal loop, which lets runSdInitializeDialog return.
        dialog->closeButton()->click();
    });
    user.start(20);
    test::ScriptedPrompts prompts;
    runSdInitializeDialog(nullptr, app, {prompts, data, nullptr}, file);
    EXPECT_TRUE(seen);
    // The file is compared byte for byte, so any write to it fails the test.
    EXPECT_EQ(test::readFile(file), std::string(4096, 'x'));
}

struct BackupCase {
    const char* name;
    std::function<void(CDlgBackup&)> choose;
    bool folderExists;
    bool cancelAfterFirstFile;
    BackupOutcome outcome;
    Calls asked;
    Calls copied;  // files expected in the backup folder ("" none beyond config)
};

void PrintTo(const BackupCase& row, std::ostream* out) {
    *out << row.name;
}

class BackupDialog : public ::testing::TestWithParam<BackupCase> {
  protected:
    // Only the card is made here; each row decides whether the backup folder exists.
    BackupDialog() {
        test::setTimeZone("KST-9");
        card_ = dir_.file("card");
        samplecard::makeSampleCard(card_);
        backup_ = dir_.file("backup");
    }
    // Event entry 4 on every channel, as the file list hands it over.
    BackupSelection selection() const {
        // Only the channel-1 event file is handed over; the expected copies show the dialog adding
        // the other channels' and the audio files of that entry.
        BackupSelection selected;
        selected.events = {card_ + "/ch1/event/0004,2012.05.01.10.21.40.vdd"};
        return selected;
    }

    test::TempDir dir_;
    std::string card_, backup_;
    AppContext app_;
    test::ScriptedPrompts prompts_;
};

// Holds the copy worker at its first file until the dialog's Cancel has been pressed.
void cancelAfterFirstFile(CDlgBackup& dialog, QSemaphore& pressed) {
    // The lambda runs on the worker thread that emits progressPos, because the connection is
    // direct.
    QObject::connect(
        &dialog.host(), &DialogWorkerHost::progressPos, &dialog.host(),
        [&dialog, &pressed](int pos) {
            // Only the report of the first file is held; other positions pass through.
            if (pos != 1) return;
            // Cancel is clicked on the button's thread through the event queue, because a widget
            // may not be touched from the worker.
            QMetaObject::invokeMethod(dialog.cancelButton(), [&dialog, &pressed] {
                dialog.cancelButton()->click();
                pressed.release();
            });
            // Blocks the worker until the click has been delivered, so it cannot go on past the
            // first file before Cancel is pressed.
            pressed.acquire();
        },
        Qt::DirectConnection);
}

TEST_P(BackupDialog, CopiesTheChoiceOrStops) {
    const BackupCase& row = GetParam();
    // MissingFolder skips this step, so the dialog must report FolderNotExist.
    if (row.folderExists) std::filesystem::create_directories(backup_);
    CDlgBackup dialog(app_, card_, selection(), prompts_);
    row.choose(dialog);
    dialog.folderField()->setText(QString::fromStdString(backup_));
    QSemaphore pressed;
    // The hook is installed before Start so it sees the first progress report.
    if (row.cancelAfterFirstFile) cancelAfterFirstFile(dialog, pressed);
    QSignalSpy ended(&dialog, &CDlgBackup::runEnded);
    dialog.startButton()->click();
    ASSERT_TRUE(ended.wait(60000));
    EXPECT_EQ(dialog.outcome(), row.outcome);
    EXPECT_EQ(prompts_.keys(), row.asked);
    EXPECT_TRUE(dialog.startButton()->isEnabled());
    EXPECT_FALSE(dialog.cancelButton()->isEnabled());
    // A finished backup leaves its bar full under the message; any other end empties it.
    EXPECT_EQ(dialog.progressBar()->value(), row.outcome == BackupOutcome::Done
                                                 ? dialog.progressBar()->maximum()
                                                 : dialog.progressBar()->minimum());
    for (const std::string& file : row.copied)
        EXPECT_TRUE(std::filesystem::is_regular_file(backup_ + "/" + file)) << file;
    // The backup stopped after its first file, set.ini, so system.ini never reached the folder.
    if (row.cancelAfterFirstFile) {
        EXPECT_FALSE(std::filesystem::exists(backup_ + "/config/system.ini"));
    }
}

// With nothing chosen, the event kind stays ticked from the selection. Unticking it gives
// NoSelected, and ticking all with no folder gives FolderNotExist.
INSTANTIATE_TEST_SUITE_P(
    Cases, BackupDialog,
    ::testing::Values(BackupCase{"TheTickedRowsAsTheyCome",
                                 [](CDlgBackup&) {},
                                 true,
                                 false,
                                 BackupOutcome::Done,
                                 {"BackupOK"},
                                 {"config/set.ini", "ch1/event/0004,2012.05.01.10.21.40.vdd",
                                  "ch3/event/0004,2012.05.01.10.21.40.vdx",
                                  "audio/event/0004,2012.05.01.10.21.40.add"}},
                      BackupCase{"NothingChecked",
                                 [](CDlgBackup& d) { d.eventBox()->setChecked(false); },
                                 true,
                                 false,
                                 BackupOutcome::NothingSelected,
                                 {"NoSelected"},
                                 {}},
                      BackupCase{"MissingFolder",
                                 [](CDlgBackup& d) { d.allBox()->setChecked(true); },
                                 false,
                                 false,
                                 BackupOutcome::FolderMissing,
                                 {"FolderNotExist"},
                                 {}},
                      BackupCase{"CancelledAfterTheCurrentFile",
                                 [](CDlgBackup& d) { d.allBox()->setChecked(true); },
                                 true,
                                 true,
                                 BackupOutcome::Cancelled,
                                 {"BackupCancel"},
                                 {"config/set.ini"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The kinds whose rows are ticked in the file list come ticked; the others do not.
TEST_F(BackupDialog, TheKindsOfTheTickedRowsComeTicked) {
    CDlgBackup dialog(app_, card_, selection(), prompts_);
    // The selection holds only an event file, so only the event kind starts ticked.
    EXPECT_TRUE(dialog.eventBox()->isChecked());
    EXPECT_FALSE(dialog.normalBox()->isChecked());
    EXPECT_FALSE(dialog.memoBox()->isChecked());
    EXPECT_FALSE(dialog.logBox()->isChecked());
    EXPECT_FALSE(dialog.allBox()->isChecked());
}

// Messages shown as the window shows them: on the dialog's thread, after what the copy
// reported before; the bar's value under "Backup OK" is noted.
struct BoxesOverTheBar : test::ScriptedPrompts {
    QProgressBar* bar = nullptr;
    int valueAtOk = -1, maximumAtOk = -2;
    // Reads the bar directly on its own thread. From another thread it runs the note there and
    // waits, because a blocking queued call from the bar's thread would deadlock.
    void tell(Tone tone, const PromptText& caption, const PromptText& message) override {
        auto note = [this, &message] {
            if (message.key() != "BackupOK") return;
            valueAtOk = bar->value();
            maximumAtOk = bar->maximum();
        };
        if (QThread::currentThread() == bar->thread())
            note();
        else
            QMetaObject::invokeMethod(bar, note, Qt::BlockingQueuedConnection);
        // Passes on to the base so the key is still recorded for keys().
        ScriptedPrompts::tell(tone, caption, message);
    }
};

TEST_F(BackupDialog, TheBarIsFullUnderBackupOk) {
    std::filesystem::create_directories(backup_);
    BoxesOverTheBar boxes;
    CDlgBackup dialog(app_, card_, selection(), boxes);
    boxes.bar = dialog.progressBar();
    dialog.folderField()->setText(QString::fromStdString(backup_));
    QSignalSpy ended(&dialog, &CDlgBackup::runEnded);
    dialog.startButton()->click();
    ASSERT_TRUE(ended.wait(60000));
    ASSERT_EQ(boxes.keys(), Calls{"BackupOK"});
    // A positive maximum keeps a bar with a 0–0 range from passing the equality trivially.
    EXPECT_GT(boxes.maximumAtOk, 0);
    EXPECT_EQ(boxes.valueAtOk, boxes.maximumAtOk) << "the bar under Backup OK";
}

TEST_F(BackupDialog, SizeLineFollowsTheChoice) {
    CDlgBackup dialog(app_, card_, selection(), prompts_);
    dialog.eventBox()->setChecked(false);
    // With no kind ticked, the size line reads 0 MB.
    EXPECT_EQ(dialog.sizeLine()->text(), "Backup Data Size : 0 MB");
    dialog.eventBox()->setChecked(true);
    QString event = dialog.sizeLine()->text();
    EXPECT_TRUE(event.startsWith("Backup Data Size : ")) << event.toStdString();
    dialog.allBox()->setChecked(true);
    // Ticking all changes the size from the event-only figure, so the sample card holds data
    // beyond that one event entry.
    EXPECT_NE(dialog.sizeLine()->text(), event);
}

}  // namespace
}  // namespace dl

/*
 * Tests how ViewerSettings::load picks its settings folder and defaults, how the video standard
 * follows country codes and locale variables, and the startup checks for program files and the
 * debug switch. Each test uses ScopedEnv to set or clear XDG_CONFIG_HOME, XDG_DOCUMENTS_DIR, HOME
 * or locale variables to temporary folders or values for the test's scope. Settings are seeded by
 * writing an ini file into a temporary program folder before load is called. The writers are
 * checked by reading the profile file back or by loading again.
 */
#include "app/ViewerSettings.h"

#include <gtest/gtest.h>

#include "app/StartupChecks.h"
#include "common/TestSupport.h"
#include "platform/ProfileFile.h"

namespace dl {
namespace {

using test::ScopedEnv;
using test::TempDir;
using test::writeFile;

// One table row: the Vender and MapType values written to the program folder's ini file, and the
// vendor and model names the settings should derive from them.
struct VendorCase {
    int vender;
    int mapType;
    const char* vendor;
    const char* model;
};
class VendorModelTable : public ::testing::TestWithParam<VendorCase> {};

TEST_P(VendorModelTable, SettingsFolderFollowsVendorAndModel) {
    const VendorCase& row = GetParam();
    TempDir program, config;
    ScopedEnv xdg("XDG_CONFIG_HOME", config.path().c_str());
    // Only the program folder gets an ini file, with the [GUI] Vender and [MAP] MapType keys; the
    // config folder starts empty. For example, Vender=0 with MapType=2 is the row that expects
    // NQRS and QM4100N.
    writeFile(program.file("rovududo.ini"), "[GUI]\nVender=" + std::to_string(row.vender) +
                                                "\n[MAP]\nMapType=" + std::to_string(row.mapType) +
                                                "\n");
    ViewerSettings settings = ViewerSettings::load(program.path());
    EXPECT_EQ(settings.vendorName(), row.vendor);
    EXPECT_EQ(settings.modelName(), row.model);
    // The folder is the config home joined with vendor and model, e.g. <config>/NQRS/QM4100N for
    // the row above.
    EXPECT_EQ(settings.settingsFolder(), config.path() + "/" + row.vendor + "/" + row.model);
    EXPECT_EQ(settings.settingsFile(), settings.settingsFolder() + "/rovududo.ini");
    // Seeded from the program folder's copy.
    EXPECT_EQ(settings.mapType, row.mapType);
    EXPECT_EQ(settings.vendorKind, row.vender);
}

// In these rows MapType picks the model only for venders 0 and 7, giving a G or an N model; vender
// 1 gives KLT-S for both map types.
INSTANTIATE_TEST_SUITE_P(Rows, VendorModelTable,
                         ::testing::Values(VendorCase{1, 1, "Tarsilon", "KLT-S"},
                                           VendorCase{1, 4, "Tarsilon", "KLT-S"},
                                           VendorCase{0, 1, "NQRS", "QM4100G"},
                                           VendorCase{0, 2, "NQRS", "QM4100N"},
                                           VendorCase{7, 1, "DriveRecorder", "WT7200G"},
                                           VendorCase{7, 4, "DriveRecorder", "WT7200N"}),
                         [](const auto& info) {
                             // Names each instance from its two numbers, e.g. Vender0MapType2, so
                             // every instance gets a distinct name.
                             return "Vender" + std::to_string(info.param.vender) + "MapType" +
                                    std::to_string(info.param.mapType);
                         });

// The second load reads the file written at first.settingsFile(), so it relies on the first load
// having derived that path from the config home.
TEST(ViewerSettings, DefaultsEmptyFoldersAndWriters) {
    TempDir program, config, documents;
    ScopedEnv xdg("XDG_CONFIG_HOME", config.path().c_str());
    ScopedEnv docs("XDG_DOCUMENTS_DIR", documents.path().c_str());
    ViewerSettings first = ViewerSettings::load(program.path());
    EXPECT_EQ(first.vendorKind, 1);
    EXPECT_EQ(first.mapType, 4);
    EXPECT_EQ(first.deInterlace, 99);
    EXPECT_EQ(first.shownModelName, "Drive Recorder");
    EXPECT_EQ(first.kmlLineColor, 255);
    EXPECT_EQ(first.cardFolder, "");
    EXPECT_EQ(first.jpegFolder, documents.path());

    // An empty value in the file falls back to the documents folder as well.
    writeFile(first.settingsFile(), "[RunParam]\nSaveJpgFolder=\nSaveAviFolder=/videos\n");
    ViewerSettings second = ViewerSettings::load(program.path());
    EXPECT_EQ(second.jpegFolder, documents.path());
    EXPECT_EQ(second.aviFolder, "/videos");

    // The setters return true and write to the user settings file, as the read-back of
    // BackupFolder and the fresh load of the card folder show.
    ASSERT_TRUE(second.setBackupFolder("/backups"));
    ASSERT_TRUE(second.setCardFolder("/media/card"));
    EXPECT_EQ(second.backupFolder, "/backups");
    EXPECT_EQ(ProfileFile::readString(second.settingsFile(), "RunParam", "BackupFolder", ""),
              "/backups");
    EXPECT_EQ(ViewerSettings::load(program.path()).cardFolder, "/media/card");
}

// With neither XDG_CONFIG_HOME nor HOME set there is no per-user folder: settingsFolder is empty
// and the settings file falls back to the program folder.
TEST(ViewerSettings, WithoutApplicationDataTheProgramFolderIsUsed) {
    TempDir program;
    ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    ScopedEnv home("HOME", nullptr);
    ViewerSettings settings = ViewerSettings::load(program.path());
    EXPECT_EQ(settings.settingsFolder(), "");
    EXPECT_EQ(settings.settingsFile(), program.path() + "/rovududo.ini");
}

TEST(VideoStandard, CountryCodesAndLocales) {
    // 81 and 886 give NTSC, and 49 gives PAL. 0, which countryCodeFromLocale returns for C and
    // unknown locales, also falls to PAL.
    EXPECT_EQ(videoStandardForCountryCode(81), VideoStandard::Ntsc);
    EXPECT_EQ(videoStandardForCountryCode(886), VideoStandard::Ntsc);
    EXPECT_EQ(videoStandardForCountryCode(49), VideoStandard::Pal);
    EXPECT_EQ(videoStandardForCountryCode(0), VideoStandard::Pal);
    struct {
        const char *lcAll, *lang;
        int code;
    } rows[] = {{nullptr, "ko_KR.UTF-8", 82}, {"de_DE.UTF-8", "ko_KR.UTF-8", 49},
                {nullptr, "en_CA", 2},        {nullptr, "C.UTF-8", 0},
                {nullptr, "xx_ZZ", 0},        {nullptr, "es_CR.UTF-8@euro", 506}};
    for (auto& row : rows) {
        ScopedEnv all("LC_ALL", row.lcAll);
        // LC_TELEPHONE is cleared in every row, so only LC_ALL and LANG are in play.
        ScopedEnv telephone("LC_TELEPHONE", nullptr);
        ScopedEnv lang("LANG", row.lang);
        EXPECT_EQ(countryCodeFromLocale(), row.code) << row.lang;
    }
    ScopedEnv lang("LANG", "ja_JP.UTF-8");
    ScopedEnv all("LC_ALL", nullptr);
    // With LANG set to ja_JP and LC_ALL unset, a default-constructed ViewerSettings reports NTSC,
    // as code 81 does above.
    ViewerSettings settings;
    EXPECT_EQ(settings.videoStandard(), VideoStandard::Ntsc);
}

TEST(StartupChecks, ProgramFolderFilesAndDebugSwitch) {
    TempDir dir;
    // missingProgramFile reports the first absent required file in order, drivlook.dsc before
    // drivlook.chk, and a false value once both exist.
    EXPECT_EQ(missingProgramFile(dir.path()), "drivlook.dsc");
    writeFile(dir.file("drivlook.dsc"), "");
    EXPECT_EQ(missingProgramFile(dir.path()), "drivlook.chk");
    writeFile(dir.file("drivlook.chk"), "");
    EXPECT_FALSE(missingProgramFile(dir.path()));
    EXPECT_EQ(checkFileMessage(LanguageTable(), "drivlook.chk"), "Check File : drivlook.chk");

    // The switch matches /debug in any case as a whole argument anywhere in the list; a path that
    // merely contains debug does not count.
    EXPECT_TRUE(hasDebugSwitch({"/DEBUG"}));
    EXPECT_TRUE(hasDebugSwitch({"--card", "x", "/debug"}));
    EXPECT_FALSE(hasDebugSwitch({"--card", "/media/debug"}));
    EXPECT_FALSE(hasDebugSwitch({}));
}

}  // namespace
}  // namespace dl

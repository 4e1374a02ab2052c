// The export dialogs filled in as a user would (offscreen): the files they write, the
// messages they show, and the print preview's PDF.
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <clocale>
#include <cstdlib>

#include "CliEventCard.h"
#include "ExternalTools.h"
#include "control/export/CDlgPrintPreview.h"
#include "control/export/CDlgSaveAVI.h"
#include "control/export/CDlgSaveJpeg.h"
#include "control/export/CDlgSaveKml.h"
#include "control/export/TelemetrySave.h"
#include "export/KmlExportDialogModel.h"
#include "export/loaded/PrintFrames.h"
#include "samplecard/NmeaLogWriter.h"
#include "support/ScriptedPrompts.h"

namespace dl {
namespace {

// The sample event's cameras and a log over it, loaded as the viewer holds a loaded log
// with its previews.
struct LoadedEvent {
    // The card records cameras 0 and 2 only; the array has room for three and index 1 stays
    // unloaded.
    test::CliEventCard card;
    AppContext app;
    std::array<CInfoVdxFile, 3> video;
    CInfoLogFile log;
    ExportSubject subject;
    test::ScriptedPrompts prompts{app.texts};

    LoadedEvent() {
        // The settings folder is set before initialise, so the viewer's settings are read from and
        // saved to the card's own folder.
        setenv("XDG_CONFIG_HOME", card.config.path().c_str(), 1);
        AppContext::initialise(app, DRIVLOOK_PROGRAM_DIR);
        // The log starts at the event's 12:03:07; the exports below find three records in it.
        std::string logPath = test::writeEventLog(
            card.card.path(), samplecard::makeLocalTime(2010, 5, 3, 12, 3, 7), 3);
        NullWorkerHost host;
        log.Load(logPath, host, 0);
        subject.loadedKind = 4;
        subject.logs = {&log};
        // Each loaded camera's file is its preview, kept at the index of its camera.
        for (int camera : {0, 2}) {
            std::string folder = card.card.file("ch" + std::to_string(camera + 1) + "/event");
            video[size_t(camera)].Load(findEntries(folder, "*.vdd").front(), 0);
            subject.previewFiles[size_t(camera)] = {&video[size_t(camera)]};
        }
        // Playback is placed at the event's first moment.
        subject.playTimeMs = subject.beginMs();
        // Overwrite prompts are answered Yes, so a second export into the same name goes on
        // without a real dialog.
        prompts.answers["SameFileOverwrite"] = Answer::Yes;
    }
    template <typename Widget>
    static Widget* find(QWidget& dialog, const char* name) {
        Widget* widget = dialog.findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
};

TEST(SaveAviDialog, StartWritesTheTickedCameraAndReportsAviOk) {
    LoadedEvent event;
    // The dialog reads the loaded event and its settings when it is built, before any field is
    // filled in.
    CDlgSaveAVI dialog(nullptr, event.app, event.subject, event.prompts);
    LoadedEvent::find<QLineEdit>(dialog, "folder")->setText(qText(event.card.out.path()));
    LoadedEvent::find<QLineEdit>(dialog, "name")->setText("trip");
    // Camera index 1 has no files on the card, so its box is greyed.
    EXPECT_FALSE(LoadedEvent::find<QCheckBox>(dialog, "camera2")->isEnabled()) << "no files";
    LoadedEvent::find<QCheckBox>(dialog, "camera3")->setChecked(false);
    // Item 4 is 5 fps; the 3 s event at 5 fps gives the 15 frames checked below.
    LoadedEvent::find<QComboBox>(dialog, "rate")->setCurrentIndex(4);  // 5 fps
    ASSERT_TRUE(dialog.start());
    // The export runs while the event loop turns; QTRY keeps processing events until busy() clears
    // or 30 s pass.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.busy(), 30000);
    EXPECT_EQ(dialog.lastCode(), kExportDone);
    EXPECT_EQ(event.prompts.toldTexts(), std::vector<std::string>{"AVI OK"});
    // Only camera 1 stays ticked, so a single file carrying that camera's suffix is written.
    EXPECT_EQ(event.card.writtenNames(), std::vector<std::string>{"trip_cam1.avi"});
    nlohmann::json video =
        test::streamOfType(test::probeStreams(event.card.out.file("trip_cam1.avi")), "video");
    EXPECT_EQ(video["r_frame_rate"], "5/1");
    EXPECT_EQ(video["nb_read_frames"], "15");
}

TEST(SaveAviDialog, Mp4FormatWritesOneFileWithTheTickedCamerasInTheGrid) {
    LoadedEvent event;
    CDlgSaveAVI dialog(nullptr, event.app, event.subject, event.prompts);
    LoadedEvent::find<QLineEdit>(dialog, "folder")->setText(qText(event.card.out.path()));
    LoadedEvent::find<QLineEdit>(dialog, "name")->setText("trip");
    // The layout applies to MP4 alone, so it stays disabled while AVI is chosen.
    EXPECT_FALSE(LoadedEvent::find<QComboBox>(dialog, "layout")->isEnabled()) << "AVI chosen";
    LoadedEvent::find<QComboBox>(dialog, "format")->setCurrentIndex(CDlgSaveAVI::kMp4);
    LoadedEvent::find<QComboBox>(dialog, "layout")->setCurrentIndex(1);  // 2x2
    ASSERT_TRUE(dialog.start());
    // The format cannot change while an export is running.
    EXPECT_FALSE(LoadedEvent::find<QComboBox>(dialog, "format")->isEnabled()) << "exporting";
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.busy(), 60000);
    EXPECT_EQ(dialog.lastCode(), kExportDone);
    auto* progress = dialog.findChild<QProgressBar*>();
    EXPECT_EQ(progress->value(), progress->maximum()) << "a finished export shows a full bar";
    EXPECT_EQ(event.prompts.toldTexts(), std::vector<std::string>{"MP4 OK"});
    EXPECT_EQ(event.card.writtenNames(), std::vector<std::string>{"trip.mp4"});
    nlohmann::json probe = test::probeStreams(event.card.out.file("trip.mp4"));
    nlohmann::json video = test::streamOfType(probe, "video");
    EXPECT_EQ(video["codec_name"], "h264");
    // The 2x2 grid of the two ticked cameras comes out 1440 by 960 at the card's 15 fps, with the
    // card's audio as AAC.
    EXPECT_EQ(video["width"], 1440);
    EXPECT_EQ(video["height"], 960);
    EXPECT_EQ(video["avg_frame_rate"], "15/1");
    EXPECT_EQ(test::streamOfType(probe, "audio")["codec_name"], "aac");

    // Cancelled at once: the finished file stays as it was and nothing else is left.
    std::string before = test::readFile(event.card.out.file("trip.mp4"));
    ASSERT_TRUE(dialog.start());
    dialog.cancel();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.busy(), 60000);
    EXPECT_EQ(dialog.lastCode(), kExportCancelled);
    // A cancelled export resets the bar to its minimum instead of leaving it where it stopped.
    EXPECT_EQ(progress->value(), progress->minimum());
    EXPECT_EQ(event.prompts.toldTexts().back(), "MP4 Cancel");
    EXPECT_EQ(event.card.writtenNames(), std::vector<std::string>{"trip.mp4"});
    EXPECT_EQ(test::readFile(event.card.out.file("trip.mp4")), before);
}

// Each case spoils one field after the folder is filled in; message is the text the refusal shows.
struct AviRefusal {
    const char* name;
    std::function<void(QWidget&)> fill;
    const char* message;
};

class SaveAviDialogRefusals : public testing::TestWithParam<AviRefusal> {};

TEST_P(SaveAviDialogRefusals, MessageAndNoFile) {
    LoadedEvent event;
    CDlgSaveAVI dialog(nullptr, event.app, event.subject, event.prompts);
    LoadedEvent::find<QLineEdit>(dialog, "folder")->setText(qText(event.card.out.path()));
    GetParam().fill(dialog);
    // A refused start returns false at once, shows one message and leaves the output folder empty.
    EXPECT_FALSE(dialog.start());
    EXPECT_EQ(event.prompts.toldTexts(), std::vector<std::string>{GetParam().message});
    EXPECT_TRUE(event.card.writtenNames().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Checks, SaveAviDialogRefusals,
    testing::Values(
        AviRefusal{"NoName", [](QWidget& d) { LoadedEvent::find<QLineEdit>(d, "name")->clear(); },
                   "Please enter the file name."},
        AviRefusal{"NoCamera",
                   [](QWidget& d) {
                       // Camera 2 is disabled already, so unticking 1 and 3 leaves no camera.
                       LoadedEvent::find<QCheckBox>(d, "camera1")->setChecked(false);
                       LoadedEvent::find<QCheckBox>(d, "camera3")->setChecked(false);
                   },
                   "No selected camera."},
        AviRefusal{"ToBeforeFrom",
                   [](QWidget& d) {
                       auto* to = LoadedEvent::find<QDateTimeEdit>(d, "to");
                       // Moving the end an hour back puts it before the start.
                       to->setDateTime(to->dateTime().addSecs(-3600));
                   },
                   "AVI Error."},
        AviRefusal{"MissingFolder",
                   [](QWidget& d) {
                       LoadedEvent::find<QLineEdit>(d, "folder")->setText("/nonexistent/avi");
                   },
                   "Folder does not exist, Please select folder again."}),
    [](const testing::TestParamInfo<AviRefusal>& info) { return info.param.name; });

// A desktop whose only application data is this folder: with a viewer, one desktop entry
// that opens KML documents.
struct KmlDesktop {
    test::TempDir data;
    test::ScopedEnv home, dirs;

    // Both data variables point at the temp folder for the object's life, so desktop lookups see
    // this folder's applications and none installed on the machine.
    explicit KmlDesktop(bool withViewer)
        : home("XDG_DATA_HOME", data.path().c_str()), dirs("XDG_DATA_DIRS", data.path().c_str()) {
        // The entry claims the KML MIME type; its command, true, does nothing if it is ever run.
        if (withViewer)
            test::writeFile(data.file("applications/kmlviewer.desktop"),
                            "[Desktop Entry]\nType=Application\nName=KML Viewer\nExec=true %f\n"
                            "MimeType=application/vnd.google-earth.kml+xml;\n");
    }
};

// Whether a KML viewer is registered, and whether the document is then expected to reach the
// opener.
struct KmlOpenCase {
    const char* name;
    bool viewerInstalled;
    bool opened;
};

class SaveKmlDialog : public testing::TestWithParam<KmlOpenCase> {};

TEST_P(SaveKmlDialog, WritesTheDocumentAndOpensItOrSaysNothingOpensIt) {
    LoadedEvent event;
    KmlDesktop desktop(GetParam().viewerInstalled);
    CDlgSaveKml dialog(nullptr, event.app, event.subject.logs, event.prompts);
    std::vector<std::string> opened;
    // The opener is replaced by a recorder, so the test sees what would be opened without
    // launching anything.
    dialog.openDocument = [&opened](const std::string& path) { opened.push_back(path); };
    // The maxima match the ranges the labels show: opacity to 255, interval to 30 s, width to 10.
    EXPECT_EQ(LoadedEvent::find<QSpinBox>(dialog, "opacity")->maximum(), 255);
    EXPECT_EQ(LoadedEvent::find<QSpinBox>(dialog, "interval")->maximum(), 30);
    EXPECT_EQ(LoadedEvent::find<QSpinBox>(dialog, "width")->maximum(), 10);
    LoadedEvent::find<QLineEdit>(dialog, "folder")->setText(qText(event.card.out.path()));
    LoadedEvent::find<QLineEdit>(dialog, "name")->setText("route");
    LoadedEvent::find<QCheckBox>(dialog, "pointer")->setChecked(false);
    LoadedEvent::find<QSpinBox>(dialog, "opacity")->setValue(255);
    // With pointers unticked the interval has no use and is disabled.
    EXPECT_FALSE(LoadedEvent::find<QSpinBox>(dialog, "interval")->isEnabled());
    ASSERT_TRUE(dialog.start());
    // While it exports, only Cancel can be used.
    int enabled = 0;
    // Counts enabled buttons, line edits, spin boxes and combo boxes; a count of one means all but
    // Cancel are locked.
    for (QWidget* widget : dialog.findChildren<QWidget*>())
        if (widget->isEnabled() &&
            (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
             qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QComboBox*>(widget)))
            ++enabled;
    EXPECT_EQ(enabled, 1) << "Cancel only";
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.busy(), 30000);
    EXPECT_EQ(dialog.lastCode(), kExportDone);
    auto* progress = dialog.findChild<QProgressBar*>();
    EXPECT_EQ(progress->value(), progress->maximum()) << "a finished export shows a full bar";
    EXPECT_EQ(event.card.writtenNames(), std::vector<std::string>{"route.kml"});
    // Opacity 255 is the alpha byte FF, in front of the default red value 0000FF.
    EXPECT_NE(test::readFile(event.card.out.file("route.kml")).find("<color>FF0000FF</color>"),
              std::string::npos)
        << "full opacity";
    // One vertex per record of the three-record log.
    EXPECT_EQ(test::readKmlLayer(event.card.out.file("route.kml"), "Route").lineVertexCount, 3);
    std::string path = event.card.out.file("route.kml");
    // With a viewer registered the document goes to the opener and the only message is the OK;
    // without one nothing is opened and a second message gives the saved path.
    if (GetParam().opened) {
        EXPECT_EQ(opened, std::vector<std::string>{path});
        EXPECT_EQ(event.prompts.toldTexts(), std::vector<std::string>{"Save log file OK."});
    } else {
        EXPECT_TRUE(opened.empty());
        EXPECT_EQ(event.prompts.toldTexts(),
                  (std::vector<std::string>{"Save log file OK.",
                                            "No program on this computer opens KML files; the "
                                            "document was saved here:\n" +
                                                path}));
    }
    // The folder is remembered for the next export.
    EXPECT_EQ(event.app.settings.logFolder, event.card.out.path());
    // Reloading the settings shows the folder was saved to disk, not only kept in memory.
    ViewerSettings reread = ViewerSettings::load(DRIVLOOK_PROGRAM_DIR);
    EXPECT_EQ(reread.logFolder, event.card.out.path());
}

INSTANTIATE_TEST_SUITE_P(Desktops, SaveKmlDialog,
                         testing::Values(KmlOpenCase{"WithKmlViewer", true, true},
                                         KmlOpenCase{"WithoutKmlViewer", false, false}),
                         [](const testing::TestParamInfo<KmlOpenCase>& info) {
                             return info.param.name;
                         });

// The labels a user reads next to each control.
std::vector<std::string> formLabels(QDialog& dialog) {
    // Collects the text of every label in the dialog; callers look labels up by value, so their
    // order does not matter.
    std::vector<std::string> labels;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        labels.push_back(label->text().toStdString());
    return labels;
}

TEST(SaveKmlDialogTexts, TitleLabelsAndColourSwatchesAndTranslatedTexts) {
    LoadedEvent event;
    {
        CDlgSaveKml dialog(nullptr, event.app, event.subject.logs, event.prompts);
        // The title comes from the language table's default text.
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Save to NMEA-0183 File");
        const std::vector<std::string> labels = formLabels(dialog);
        for (const char* expected :
             {"Point interval (1~30 sec)", "Line width (1~10)", "Line opacity (0~255)",
              "Line color", "Log File Folder", "Log File Name"})
            EXPECT_NE(std::find(labels.begin(), labels.end(), expected), labels.end()) << expected;
        // Sixteen swatches, no words; each item carries the stored colour value.
        auto* colours = LoadedEvent::find<QComboBox>(dialog, "color");
        // One item per entry of kKmlColors, in the same order.
        ASSERT_EQ(colours->count(), 16);
        for (int item = 0; item < colours->count(); ++item) {
            const KmlColor& colour = kKmlColors[size_t(item)];
            EXPECT_TRUE(colours->itemText(item).isEmpty()) << item;
            // The stored value of item i is colour i's value(), so the saved choice does not
            // depend on any text.
            EXPECT_EQ(colours->itemData(item).toInt(), colour.value());
            // The icon is drawn at the combo's icon size and sampled: its middle must be the
            // colour and x = 2 on the middle row black, the frame round the swatch.
            const QImage swatch = colours->itemIcon(item).pixmap(colours->iconSize()).toImage();
            const QPoint middle(swatch.width() / 2, swatch.height() / 2);
            EXPECT_EQ(swatch.pixelColor(middle), QColor(colour.red, colour.green, colour.blue))
                << item;
            EXPECT_EQ(swatch.pixelColor(2, middle.y()), QColor(Qt::black)) << "framed";
        }
        // Item data 255 is red, the choice the dialog starts with.
        EXPECT_EQ(colours->currentData().toInt(), 255) << "red by default";
        // The manual's picture of the dialog, when asked for.
        if (const char* folder = std::getenv("DRIVLOOK_SCREENSHOT_DIR")) {
            // The dialog is sized to its contents before the grab so the picture holds every
            // control.
            dialog.adjustSize();
            EXPECT_TRUE(dialog.grab().save(QString(folder) + "/kml-dialog.png"));
        }
    }
    // The check boxes and the title follow the language file.
    test::TempDir language;
    // A German language file with four keys; the window title takes its text from the SaveLogFile
    // key.
    const std::string file = language.file("rovududolang_de.ini");
    test::writeFile(file,
                    "[GUI]\nPointerDesc=Zeiger setzen\nRouteDesc=Strecke zeichnen\n"
                    "AutoRunGoogle=Google Earth starten\nSaveLogFile=Als NMEA-0183 speichern\n");
    // Only a dialog built after the table is replaced shows the new texts; the first dialog was
    // destroyed at the end of its block.
    event.app.texts = LanguageTable(file);
    CDlgSaveKml dialog(nullptr, event.app, event.subject.logs, event.prompts);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Als NMEA-0183 speichern");
    EXPECT_EQ(LoadedEvent::find<QCheckBox>(dialog, "pointer")->text(), "Zeiger setzen");
    EXPECT_EQ(LoadedEvent::find<QCheckBox>(dialog, "route")->text(), "Strecke zeichnen");
    EXPECT_EQ(LoadedEvent::find<QCheckBox>(dialog, "runGoogleEarth")->text(),
              "Google Earth starten");
}

// One save through the file chooser: the path answered, whether a file should appear, and the text
// expected after the path.
struct TelemetrySaveCase {
    const char* name;
    TelemetryFormat format;
    const char* file;  // chosen in the save dialog, below the output folder
    bool written;
    const char* message;  // after the path: the saved one, or the error
};

class ConvertTelemetry : public testing::TestWithParam<TelemetrySaveCase> {};

TEST_P(ConvertTelemetry, WritesTheChosenFileOrSaysWhyNot) {
    LoadedEvent event;
    std::string path = event.card.out.file(GetParam().file);
    // The scripted chooser answers with this path.
    event.prompts.files.push_back(path);
    bool written =
        runSaveTelemetryCommand(event.app, event.prompts, event.subject, GetParam().format);
    ASSERT_FALSE(event.prompts.prompts.empty());
    // The default name comes from the first record's 12:03:07 on 3 May 2010, giving
    // TQ_20100503_120307.
    const std::string start = event.prompts.prompts.front().text;  // where the chooser opened
    EXPECT_NE(start.find("TQ_20100503_120307"), std::string::npos) << start;
    EXPECT_EQ(written, GetParam().written);
    ASSERT_EQ(event.prompts.toldTexts().size(), 1u);
    if (GetParam().written) {
        EXPECT_EQ(event.prompts.toldTexts()[0], "Saved:\n" + path);
        // The folder of the saved file becomes the default for the next log export.
        EXPECT_EQ(event.app.settings.logFolder, parentFolderOf(path));
        if (GetParam().format == TelemetryFormat::Gpx)
            EXPECT_EQ(test::readKmlLayer(path, "track_points").featureCount, 3);
        else {
            std::string table = test::readFile(path);
            // Four newlines: one header line and one line per record of the three-record log.
            EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 4) << "header and 3 records";
        }
    } else {
        // The missing "none" folder is reported with the system's error text after the path, and
        // no file appears.
        EXPECT_EQ(event.prompts.toldTexts()[0], "Save Error\n" + path + ": " + GetParam().message);
        EXPECT_FALSE(isRegularFile(path));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ConvertTelemetry,
    testing::Values(TelemetrySaveCase{"Gpx", TelemetryFormat::Gpx, "route.gpx", true, ""},
                    TelemetrySaveCase{"Csv", TelemetryFormat::Csv, "log.csv", true, ""},
                    TelemetrySaveCase{"MissingFolder", TelemetryFormat::Gpx, "none/route.gpx",
                                      false, "No such file or directory"}),
    [](const testing::TestParamInfo<TelemetrySaveCase>& info) { return info.param.name; });

// The GPX, CSV and KML exports name their default file by one rule, the recorder's clock
// reading of the first record, whatever the computer's zone (here a recorder at UTC-4 read
// in Tokyo).
TEST(DefaultFileNames, FollowTheRecordersClockForEveryRouteExport) {
    test::TempDir dir, config;
    test::ScopedEnv xdg("XDG_CONFIG_HOME", config.path().c_str());
    // In POSIX form UTC+4 is four hours west of UTC; the log's 10:20:00 is written as that zone's
    // clock reading.
    test::setTimeZone("UTC+4");
    const std::string logPath = samplecard::writeNmeaLog(
        dir.file("log"), 1,
        samplecard::makeDriveSamples(samplecard::makeLocalTime(2012, 5, 1, 10, 20, 0), 30));
    // The zone changes before the viewer is set up and the log loaded, so the file is read in
    // another zone than it was written in, and the name still shows 102000.
    test::setTimeZone("JST-9");
    AppContext app;
    AppContext::initialise(app, DRIVLOOK_PROGRAM_DIR);
    CInfoLogFile log;
    NullWorkerHost host;
    ASSERT_EQ(log.Load(logPath, host, 0), CInfoLogFile::kLoadDone);
    ExportSubject subject;
    subject.loadedKind = 4;
    subject.logs = {&log};
    for (TelemetryFormat format : {TelemetryFormat::Gpx, TelemetryFormat::Csv}) {
        test::ScriptedPrompts prompts{app.texts};
        // With the chooser cancelled nothing is written and false comes back, but the first prompt
        // already holds the default path.
        prompts.files.push_back(std::nullopt);  // the chooser is cancelled
        EXPECT_FALSE(runSaveTelemetryCommand(app, prompts, subject, format));
        ASSERT_FALSE(prompts.prompts.empty());
        const std::string start = prompts.prompts.front().text;
        // The leading slash and trailing dot pin the whole base name, not just a part of it.
        EXPECT_NE(start.find("/TQ_20120501_102000."), std::string::npos) << start;
    }
    // The KML dialog's initial name, taken from the first record's time, follows the same rule
    // without an extension.
    EXPECT_EQ(
        KmlExportDialogModel::initialValues(app.settings, log.records().front().time).fileName,
        "TQ_20120501_102000");
}

TEST(SaveJpegDialog, SelectedImagesAtRateFiveAndPrintModeHandsOver) {
    LoadedEvent event;
    CDlgSaveJpeg dialog(nullptr, event.app, event.subject, false, event.prompts);
    LoadedEvent::find<QLineEdit>(dialog, "folder")->setText(qText(event.card.out.path()));
    LoadedEvent::find<QCheckBox>(dialog, "camera3")->setChecked(false);
    LoadedEvent::find<QRadioButton>(dialog, "selectedImages")->setChecked(true);
    LoadedEvent::find<QComboBox>(dialog, "rate")->setCurrentIndex(4);
    ASSERT_TRUE(dialog.save());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.busy(), 30000);
    EXPECT_EQ(event.prompts.toldTexts(), std::vector<std::string>{"Save Jpeg OK"});
    EXPECT_EQ(event.card.writtenNames().size(), 5u);

    // In printing mode no folder is needed: save() accepts the dialog and hands back the selection
    // instead of writing stills.
    CDlgSaveJpeg printing(nullptr, event.app, event.subject, true, event.prompts);
    LoadedEvent::find<QRadioButton>(printing, "selectedImages")->setChecked(true);
    LoadedEvent::find<QSpinBox>(printing, "seconds")->setValue(2);
    ASSERT_TRUE(printing.save());
    EXPECT_EQ(printing.result(), QDialog::Accepted);
    // 5 has bits 0 and 2 set, the two cameras that have files.
    EXPECT_EQ(printing.selection().cameraBits, 5);
    EXPECT_EQ(printing.selection().seconds, 2);
    EXPECT_EQ(event.card.writtenNames().size(), 5u) << "printing writes no stills";
}

TEST(PrintPreviewDialog, TwoByTwoSheetIntoAPdf) {
    LoadedEvent event;
    ExportInputs inputs = event.subject.inputs();
    PrintContent content;
    content.pageKind = kPrintEvent;
    content.frames = collectPrintFrames(inputs, 5, selectionMoments(event.subject.beginMs(), 1, 2));
    ASSERT_EQ(content.frames.size(), 4u);
    CDlgPrintPreview preview(nullptr, event.app, std::move(content), event.prompts);
    // The default layout gives each of the four frames its own page; layout choice 4 fits all four
    // onto one sheet.
    EXPECT_EQ(preview.model().pageCount(), 4);
    preview.setLayoutChoice(4);
    preview.setTitle("Preview title", "Preview comment");
    EXPECT_EQ(preview.model().pageCount(), 1);
    std::string pdf = event.card.out.file("preview.pdf");
    ASSERT_TRUE(preview.printPages(5, pdf));
    EXPECT_EQ(event.prompts.toldTexts(), std::vector<std::string>{"Print OK"});
    EXPECT_EQ(test::pdfPageCount(pdf), 1);
    EXPECT_NE(test::pdfText(pdf).find(test::withoutBlanks("Preview title")), std::string::npos);
}

// The viewer takes its locale from the environment; under a decimal-comma locale every
// exporter writes the same bytes as under C (a PDF the same text).
struct LocaleCase {
    const char* name;
    // Runs the export of the loaded event into folder; the bytes to compare.
    std::function<std::string(LoadedEvent&, const std::string& folder)> exportInto;
};

class ExportsUnderDecimalComma : public testing::TestWithParam<LocaleCase> {};

// Sets the process locale (as the viewer's application object does from LANG) for a scope.
class ProcessLocale {
  public:
    // The name setlocale returns is copied into a string at once, since a later setlocale call may
    // overwrite the buffer it points to.
    explicit ProcessLocale(const char* name) : previous_(setlocale(LC_ALL, nullptr)) {
        // ok_ records whether the machine has the locale at all.
        ok_ = setlocale(LC_ALL, name) != nullptr;
    }
    // The destructor restores the earlier locale even when an ASSERT leaves the block early.
    ~ProcessLocale() { setlocale(LC_ALL, previous_.c_str()); }
    bool ok() const { return ok_; }

  private:
    std::string previous_;
    bool ok_ = false;
};

TEST_P(ExportsUnderDecimalComma, TheSameBytesAsUnderC) {
    LoadedEvent event;
    test::TempDir comma, point;
    std::string commaBytes, pointBytes;
    {
        ProcessLocale german("de_DE.UTF-8");
        ASSERT_TRUE(german.ok()) << "generate the de_DE.UTF-8 locale (scripts/drivlook-dev test)";
        // Confirms the locale really uses a decimal comma, so equal bytes prove something.
        ASSERT_STREQ(localeconv()->decimal_point, ",");
        // The first export runs inside the block, so the locale is back to its earlier value
        // before the C run.
        commaBytes = GetParam().exportInto(event, comma.path());
    }
    {
        ProcessLocale c("C");
        pointBytes = GetParam().exportInto(event, point.path());
    }
    // Two empty results would compare equal, so the C run must have produced bytes.
    ASSERT_FALSE(pointBytes.empty());
    EXPECT_TRUE(commaBytes == pointBytes) << "the files differ";
}

std::string runKmlDialog(LoadedEvent& event, const std::string& folder) {
    CDlgSaveKml dialog(nullptr, event.app, event.subject.logs, event.prompts);
    dialog.openDocument = nullptr;
    LoadedEvent::find<QLineEdit>(dialog, "folder")->setText(qText(folder));
    LoadedEvent::find<QLineEdit>(dialog, "name")->setText("route");
    // Pointers are on by default; an interval of 1 gives every record one, so their coordinates
    // join the compared bytes.
    LoadedEvent::find<QSpinBox>(dialog, "interval")->setValue(1);
    EXPECT_TRUE(dialog.start());
    // QTRY macros return from a void function, so helpers that return the bytes wait with qWaitFor
    // inside an EXPECT.
    EXPECT_TRUE(QTest::qWaitFor([&dialog] { return !dialog.busy(); }, 30000));
    return test::readFile(folder + "/route.kml");
}

std::string runTelemetry(LoadedEvent& event, const std::string& folder, TelemetryFormat format) {
    // Both formats write to the same name with no extension, each run in its own folder.
    std::string path = folder + "/telemetry";
    event.prompts.files.push_back(path);
    runSaveTelemetryCommand(event.app, event.prompts, event.subject, format);
    return test::readFile(path);
}

std::string runMp4Dialog(LoadedEvent& event, const std::string& folder) {
    CDlgSaveAVI dialog(nullptr, event.app, event.subject, event.prompts);
    LoadedEvent::find<QLineEdit>(dialog, "folder")->setText(qText(folder));
    LoadedEvent::find<QLineEdit>(dialog, "name")->setText("trip");
    LoadedEvent::find<QComboBox>(dialog, "format")->setCurrentIndex(CDlgSaveAVI::kMp4);
    EXPECT_TRUE(dialog.start());
    EXPECT_TRUE(QTest::qWaitFor([&dialog] { return !dialog.busy(); }, 60000));
    return test::readFile(folder + "/trip.mp4");
}

std::string printPdfText(LoadedEvent& event, const std::string& folder) {
    ExportInputs inputs = event.subject.inputs();
    PrintContent content;
    content.pageKind = kPrintEvent;
    content.frames = collectPrintFrames(inputs, 5, {event.subject.beginMs()});
    CDlgPrintPreview preview(nullptr, event.app, std::move(content), event.prompts);
    EXPECT_TRUE(preview.printPages(2, folder + "/sheets.pdf"));
    return test::pdfText(folder + "/sheets.pdf");
}

// Each exporter runs twice on the same loaded event, once per locale, into separate folders.
INSTANTIATE_TEST_SUITE_P(
    Exporters, ExportsUnderDecimalComma,
    testing::Values(LocaleCase{"Kml", runKmlDialog},
                    LocaleCase{"Gpx",
                               [](LoadedEvent& e, const std::string& f) {
                                   return runTelemetry(e, f, TelemetryFormat::Gpx);
                               }},
                    LocaleCase{"Csv",
                               [](LoadedEvent& e, const std::string& f) {
                                   return runTelemetry(e, f, TelemetryFormat::Csv);
                               }},
                    LocaleCase{"Mp4", runMp4Dialog}, LocaleCase{"Print", printPdfText}),
    [](const testing::TestParamInfo<LocaleCase>& info) { return info.param.name; });

}  // namespace
}  // namespace dl

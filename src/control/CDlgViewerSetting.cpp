/*
 * Converts between stored viewer settings and the list positions of the settings dialog, and
 * builds that dialog: a General tab of group boxes and a Display tab of unit and clock lists. The
 * free functions take stored values to positions for showing and positions back to values, writing
 * them through writeInt or the settings' setters. The dialog reads settings_ only while it is
 * built and changes it only in accept(). accept() first checks the offline map file and stays open
 * when it cannot be used; otherwise every apply step runs and the dialog closes. The Display lists
 * redraw a sample line whenever one changes.
 */
#include "control/CDlgViewerSetting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "mapcore/MapPageFiles.h"

namespace dl {

int deinterlaceIndexOf(int deInterlace) {
    // Values 0..3 keep their position; 99 and any other value, such as -1 or 7, select entry 4,
    // "Auto".
    return deInterlace >= 0 && deInterlace <= 3 ? deInterlace : 4;
}

int deinterlaceValueOf(int index) {
    // Position 4, or any position outside 0..3, stores 99; so a stored 7 is shown as "Auto" and
    // saved back as 99.
    return index >= 0 && index <= 3 ? index : kDeinterlaceAuto;
}

bool applyVideoQuality(ViewerSettings& settings, bool deblock, int deinterlaceIndex) {
    settings.deblock = deblock ? 1 : 0;
    settings.deInterlace = deinterlaceValueOf(deinterlaceIndex);
    // Both writes run before the results are combined; with && between the calls, a failed first
    // write would skip the second.
    bool wroteDeinterlace = settings.writeInt("SYSTEM", "DeInterlace", settings.deInterlace);
    bool wroteDeblock = settings.writeInt("SYSTEM", "Deblock", settings.deblock);
    return wroteDeinterlace && wroteDeblock;
}

int mapChoiceIndexOf(int mapType) {
    for (int i = 0; i < int(std::size(kMapTypeChoices)); ++i)
        if (kMapTypeChoices[i] == mapType) return i;
    // A value with no entry falls to the last one, "None": 3 gives position 3, while 5 gives
    // position 2.
    return int(std::size(kMapTypeChoices)) - 1;
}

bool applyMapChoice(ViewerSettings& settings, int choiceIndex) {
    // A position outside the list, such as -1 from a list with nothing selected, changes nothing
    // and returns false.
    if (choiceIndex < 0 || choiceIndex >= int(std::size(kMapTypeChoices))) return false;
    settings.mapType = kMapTypeChoices[choiceIndex];
    return settings.writeInt("MAP", "MapType", settings.mapType);
}

bool applyEvidenceChoices(ViewerSettings& settings, bool keepDamagedFiles) {
    settings.keepDamagedFiles = keepDamagedFiles ? 1 : 0;
    return settings.writeInt("SYSTEM", "KeepDamagedFiles", settings.keepDamagedFiles);
}

bool applyClockChoice(ViewerSettings& settings, bool showGpsTime) {
    settings.showGpsTime = showGpsTime ? 1 : 0;
    return settings.writeInt("SYSTEM", "ShowGpsTime", settings.showGpsTime);
}

int skipSpeedIndexOf(int speed) {
    // The stored speed goes through skipSpeedOf before the search; a stored 8 gives position 2.
    const int known = ViewerSettings::skipSpeedOf(speed);
    const auto* found =
        std::find(std::begin(kSkipSpeedChoices), std::end(kSkipSpeedChoices), known);
    return int(found - std::begin(kSkipSpeedChoices));
}

bool applySkipChoice(ViewerSettings& settings, bool skip, int speedIndex) {
    const int count = int(std::size(kSkipSpeedChoices));
    // Position 1 gives 4x; a position outside the list stores the default speed rather than
    // failing.
    const int speed = speedIndex >= 0 && speedIndex < count
                          ? kSkipSpeedChoices[speedIndex]
                          : ViewerSettings::kDefaultSkipParkedSpeed;
    return settings.setSkipParked(skip, speed);
}

DisplayChoices displayChoicesOf(const DisplayFormat& format) {
    // Each member is 1 for the second entry of its list and 0 for the first: Mph, Km, 24-hour,
    // recorder order gives {1, 0, 0, 0}.
    return {format.speedUnit == SpeedUnit::Mph ? 1 : 0,
            format.distanceUnit == DistanceUnit::Miles ? 1 : 0,
            format.clock == ClockHours::Twelve ? 1 : 0,
            format.dateOrder == DateOrder::Locale ? 1 : 0};
}

DisplayFormat displayFormatOf(const DisplayChoices& choices, const DisplayFormat& base) {
    // Starting from base keeps every field the page has no list for; any choice other than 1 picks
    // the first option.
    DisplayFormat format = base;
    format.speedUnit = choices.speed == 1 ? SpeedUnit::Mph : SpeedUnit::Kmh;
    format.distanceUnit = choices.distance == 1 ? DistanceUnit::Miles : DistanceUnit::Km;
    format.clock = choices.clock == 1 ? ClockHours::Twelve : ClockHours::TwentyFour;
    format.dateOrder = choices.dateOrder == 1 ? DateOrder::Locale : DateOrder::Recorder;
    return format;
}

std::string displayExample(const DisplayFormat& format) {
    // Fixed sample values, so the line changes only when one of the lists does.
    const SYSTEMTIME example{2012, 5, 2, 1, 15, 4, 9, 0};
    return format.stampText(example) + ",  " + format.speedText(60) + ",  " +
           format.distanceText(12500);
}

std::string describeOfflineMap(const std::string& path, bool& usable) {
    // usable starts true so that an empty path, meaning tiles from the Internet, passes with an
    // empty status.
    usable = true;
    if (path.empty()) return {};
    OfflineMapChoice choice = openOfflineMap(path);
    // A null file means the map could not be opened; its error text becomes the status and
    // accept() will refuse it.
    usable = choice.file != nullptr;
    if (!usable) return choice.error;
    const TileSetInfo& info = choice.file->info();
    // A name "City", zoom 5 to 14 and format "png" read "City: zoom 5 to 14, png tiles"; an empty
    // name drops the prefix and an empty format reads "image".
    return (info.name.empty() ? std::string() : info.name + ": ") + "zoom " +
           std::to_string(info.minZoom) + " to " + std::to_string(info.maxZoom) + ", " +
           (info.format.empty() ? std::string("image") : info.format) + " tiles";
}

CDlgViewerSetting::CDlgViewerSetting(const LanguageTable& texts, ViewerSettings& settings,
                                     Prompts& prompts, QWidget* parent)
    : QDialog(parent), settings_(settings), prompts_(prompts) {
    auto gui = [&](const char* key, const char* text) {
        return QString::fromStdString(texts.text("GUI", key, text));
    };
    setWindowTitle(gui("ViewerSetting", "Drivlook Setting"));
    auto* layout = new QVBoxLayout(this);
    // The tab widget must exist before buildDisplayPage, which makes pages_ the parent of its
    // page.
    pages_ = new QTabWidget(this);
    auto* general = new QWidget(pages_);
    // generalPage_ must be set before the add*Group calls, which parent their boxes to its widget
    // and add them to it.
    generalPage_ = new QVBoxLayout(general);
    pages_->addTab(general, gui("GeneralPage", "General"));
    pages_->addTab(buildDisplayPage(texts), gui("DisplayPage", "Display"));
    layout->addWidget(pages_);
    auto* group = new QGroupBox(gui("VideoQuality", "Video Quality"), general);
    auto* form = new QFormLayout(group);
    deblock_ = new QCheckBox(gui("Deblocking", "Deblocking ( High CPU performance )"), group);
    deblock_->setChecked(settings.deblock != 0);
    deinterlace_ = new QComboBox(group);
    deinterlace_->addItems({gui("DeinterlaceNo", "Not use"), gui("DeinterlaceDrop", "Field drop"),
                            gui("DeinterlaceBlend", "Image blending"),
                            gui("DeinterlaceAreaInterpol", "Area based Interpolation"),
                            gui("DeinterlaceAuto", "Auto")});
    // The stored value picks the entry; unknown values show as "Auto".
    deinterlace_->setCurrentIndex(deinterlaceIndexOf(settings.deInterlace));
    form->addRow(deblock_);
    form->addRow(gui("Deinterlace", "Deinterlace"), deinterlace_);
    generalPage_->addWidget(group);
    // The order of these calls is the order of the groups down the General tab, under the video
    // quality group.
    addMapGroup(texts);
    addEvidenceGroup(texts);
    addPlayingGroup(texts);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(gui("OK", "OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(gui("Cancel", "Cancel"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The map page, and the offline map file that the OpenStreetMap page takes its tiles from.
void CDlgViewerSetting::addMapGroup(const LanguageTable& texts) {
    auto gui = [&](const char* key, const char* text) {
        return QString::fromStdString(texts.text("GUI", key, text));
    };
    auto* mapGroup = new QGroupBox(gui("Map", "Map"), generalPage_->parentWidget());
    auto* mapForm = new QFormLayout(mapGroup);
    map_ = new QComboBox(mapGroup);
    map_->addItems({gui("MapGoogle", "Google"), gui("MapNaver", "Naver"),
                    gui("MapOpenStreetMap", "OpenStreetMap"), gui("MapNone", "None")});
    // A MapType without an entry shows as "None".
    map_->setCurrentIndex(mapChoiceIndexOf(settings_.mapType));
    mapForm->addRow(gui("MapType", "Map"), map_);

    auto* fileRow = new QHBoxLayout;
    offlineMap_ = new QLineEdit(QString::fromStdString(settings_.offlineMapFile), mapGroup);
    offlineMap_->setPlaceholderText(gui("OfflineMapNone", "None: tiles from the Internet"));
    offlineMap_->setMinimumWidth(260);
    auto* browse = new QPushButton(gui("Browse", "Browse..."), mapGroup);
    auto* clear = new QPushButton(gui("OfflineMapClear", "Clear"), mapGroup);
    fileRow->addWidget(offlineMap_, 1);
    fileRow->addWidget(browse);
    fileRow->addWidget(clear);
    mapForm->addRow(gui("OfflineMap", "Offline map"), fileRow);
    offlineMapStatus_ = new QLabel(mapGroup);
    offlineMapStatus_->setWordWrap(true);
    mapForm->addRow(QString(), offlineMapStatus_);
    connect(browse, &QPushButton::clicked, this, &CDlgViewerSetting::chooseOfflineMap);
    // Clearing blanks the status through textChanged; a new status is only worked out on
    // editingFinished or at accept().
    connect(clear, &QPushButton::clicked, offlineMap_, &QLineEdit::clear);
    connect(offlineMap_, &QLineEdit::editingFinished, this,
            &CDlgViewerSetting::showOfflineMapStatus);
    // Any edit drops the old status, so it never describes a path no longer in the field.
    connect(offlineMap_, &QLineEdit::textChanged, offlineMapStatus_, &QLabel::clear);
    // The stored file is checked as soon as the dialog opens, so a file that no longer opens shows
    // its reason at once.
    showOfflineMapStatus();
    generalPage_->addWidget(mapGroup);
}

// A card kept as evidence: damaged files are left on it.
void CDlgViewerSetting::addEvidenceGroup(const LanguageTable& texts) {
    auto gui = [&](const char* key, const char* text) {
        return QString::fromStdString(texts.text("GUI", key, text));
    };
    auto* group =
        new QGroupBox(gui("CardAndClock", "Card and clock"), generalPage_->parentWidget());
    auto* column = new QVBoxLayout(group);
    keepDamaged_ = new QCheckBox(gui("KeepDamagedFiles", "Leave damaged files on the card"), group);
    keepDamaged_->setObjectName("keepDamagedFiles");
    keepDamaged_->setChecked(settings_.keepDamagedFiles != 0);
    column->addWidget(keepDamaged_);
    gpsTime_ = new QCheckBox(gui("ShowGpsTime", "Show GPS-corrected times"), group);
    gpsTime_->setObjectName("showGpsTime");
    gpsTime_->setToolTip(QString::fromStdString(
        texts.text("ToolTip", "ShowGpsTime",
                   "Take the recorder clock's error, measured against GPS, off every time "
                   "shown, printed and exported")));
    gpsTime_->setChecked(settings_.showGpsTime != 0);
    column->addWidget(gpsTime_);
    generalPage_->addWidget(group);
}

// Parked stretches played through fast, and how fast.
void CDlgViewerSetting::addPlayingGroup(const LanguageTable& texts) {
    auto gui = [&](const char* key, const char* text) {
        return QString::fromStdString(texts.text("GUI", key, text));
    };
    auto* group = new QGroupBox(gui("Playing", "Playing"), generalPage_->parentWidget());
    auto* form = new QFormLayout(group);
    skipParked_ = new QCheckBox(gui("SkipParked", "Skip parked stretches"), group);
    skipParked_->setObjectName("skipParked");
    skipParked_->setChecked(settings_.skipParked);
    skipSpeed_ = new QComboBox(group);
    skipSpeed_->setObjectName("skipParkedSpeed");
    for (int speed : kSkipSpeedChoices)
        skipSpeed_->addItem(QString("%1x").arg(speed));
    // The stored speed is mapped to a list position the same way it is saved back.
    skipSpeed_->setCurrentIndex(skipSpeedIndexOf(settings_.skipParkedSpeed));
    form->addRow(skipParked_);
    form->addRow(gui("SkipParkedSpeed", "Skip speed"), skipSpeed_);
    generalPage_->addWidget(group);
}

// Units, clock and date order of everything shown, printed and exported.
QWidget* CDlgViewerSetting::buildDisplayPage(const LanguageTable& texts) {
    auto gui = [&](const char* key, const char* text) {
        return QString::fromStdString(texts.text("GUI", key, text));
    };
    auto* page = new QWidget(pages_);
    auto* form = new QFormLayout(page);
    // Each list is connected only after its current entry is set, so building the page runs no
    // example update for it.
    auto list = [&](const char* name, const QStringList& items, int current) {
        auto* box = new QComboBox(page);
        box->setObjectName(name);
        box->addItems(items);
        box->setCurrentIndex(current);
        connect(box, &QComboBox::currentIndexChanged, this, &CDlgViewerSetting::showDisplayExample);
        return box;
    };
    const DisplayChoices now = displayChoicesOf(settings_.display);
    // Speed units are shown as they are, untranslated.
    speedUnit_ = list("speedUnit", {"km/h", "mph"}, now.speed);
    distanceUnit_ =
        list("distanceUnit", {gui("UnitKm", "km"), gui("UnitMiles", "miles")}, now.distance);
    clock_ = list("clockHours", {gui("Clock24", "24-hour"), gui("Clock12", "12-hour (AM/PM)")},
                  now.clock);
    dateOrder_ = list("dateOrder",
                      {gui("DateOrderRecorder", "As the recorder writes it (year first)"),
                       gui("DateOrderLocale", "As the desktop's language writes it")},
                      now.dateOrder);
    form->addRow(gui("SpeedUnit", "Speed"), speedUnit_);
    form->addRow(gui("DistanceUnit", "Distance"), distanceUnit_);
    form->addRow(gui("ClockHours", "Clock"), clock_);
    form->addRow(gui("DateOrder", "Date"), dateOrder_);
    displayExample_ = new QLabel(page);
    displayExample_->setObjectName("displayExample");
    form->addRow(gui("DisplayExample", "Example"), displayExample_);
    // One update once every list and the label exist; the changes before that were cut off by the
    // guard below.
    showDisplayExample();
    return page;
}

DisplayChoices CDlgViewerSetting::chosenDisplay() const {
    return {speedUnit_->currentIndex(), distanceUnit_->currentIndex(), clock_->currentIndex(),
            dateOrder_->currentIndex()};
}

void CDlgViewerSetting::showDisplayExample() {
    // The members are null until buildDisplayPage has assigned each of them.
    if (!speedUnit_ || !distanceUnit_ || !clock_ || !dateOrder_ || !displayExample_) return;
    // The stored format is the base, so the example shows the fields without a list as they are
    // stored.
    displayExample_->setText(QString::fromStdString(
        displayExample(displayFormatOf(chosenDisplay(), settings_.display))));
}

void CDlgViewerSetting::chooseOfflineMap() {
    // The chooser starts from the path in the field and offers MBTiles files first, then any file;
    // no path means the user cancelled and the field stays as it was.
    const std::optional<std::string> path =
        prompts_.chooseFile(FileChoice::Open, windowTitle().toStdString(),
                            offlineMap_->text().toStdString(), "MBTiles (*.mbtiles);;* (*)");
    if (!path) return;
    offlineMap_->setText(QString::fromStdString(*path));
    showOfflineMapStatus();
}

bool CDlgViewerSetting::showOfflineMapStatus() {
    bool usable = true;
    offlineMapStatus_->setText(QString::fromStdString(
        describeOfflineMap(offlineMap_->text().trimmed().toStdString(), usable)));
    return usable;
}

void CDlgViewerSetting::accept() {
    // Checked again here, since the field may have changed after the last status; focus goes to
    // the field so the reason under it is in view.
    if (!showOfflineMapStatus()) {
        offlineMap_->setFocus();
        return;
    }
    // The results of the writes are not checked; the dialog closes even if one fails.
    applyVideoQuality(settings_, deblock_->isChecked(), deinterlace_->currentIndex());
    applyMapChoice(settings_, map_->currentIndex());
    applyEvidenceChoices(settings_, keepDamaged_->isChecked());
    applyClockChoice(settings_, gpsTime_->isChecked());
    applySkipChoice(settings_, skipParked_->isChecked(), skipSpeed_->currentIndex());
    settings_.setDisplayFormat(displayFormatOf(chosenDisplay(), settings_.display));
    const std::string offlineMap = offlineMap_->text().trimmed().toStdString();
    // The offline map file is only set when it differs from the stored one.
    if (offlineMap != settings_.offlineMapFile) settings_.setOfflineMapFile(offlineMap);
    QDialog::accept();
}

}  // namespace dl

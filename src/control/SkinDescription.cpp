/*
 * Reads the skin description from a profile file into a SkinDescription that starts from the
 * built-in values. A colour or number replaces its default only when the file gives a valid colour
 * or a number within the range passed to readInt. The seven display cells pair each name in
 * kCellNames with the cell at the same index in kDefaultCells, so the two tables must keep the
 * same length and order.
 */
#include "control/SkinDescription.h"

#include <sstream>

#include "platform/ProfileFile.h"

namespace dl {

namespace {

// An empty or unparseable string gives an invalid QColor, so a missing or bad key leaves the
// colour as it was.
void readColour(const ProfileFile& file, const char* key, QColor& colour) {
    QColor read(QString::fromStdString(file.getString("Skin", key, "")));
    if (read.isValid()) colour = read;
}

void readInt(const ProfileFile& file, const char* section, const char* key, int& value, int low,
             int high) {
    // The current value is passed as getInt's default, so a missing key keeps it, and an
    // out-of-range number also keeps it. E.g. a Width of 500 is below 640, so 1280 stays.
    int read = file.getInt(section, key, value);
    if (read >= low && read <= high) value = read;
}

std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> items;
    std::istringstream in(text);
    std::string item;
    // Each item is trimmed of spaces at both ends, and an item of only spaces is dropped. E.g. "a,
    // ,b" gives "a" and "b".
    while (std::getline(in, item, ',')) {
        auto first = item.find_first_not_of(' ');
        auto last = item.find_last_not_of(' ');
        if (first != std::string::npos) items.push_back(item.substr(first, last - first + 1));
    }
    return items;
}

const char* const kCellNames[] = {"DigitDateTime", "DigitSpeed", "DigitX",   "DigitY",
                                  "DigitZ",        "DigitGps",   "CarSignal"};
const SkinCell kDefaultCells[] = {{0, 0, 2}, {0, 2, 1}, {1, 0, 1}, {1, 1, 1},
                                  {1, 2, 1}, {2, 0, 3}, {3, 0, 3}};
constexpr const char* kDefaultButtonOrder =
    "BackFast,BackPlay,Previous,Pause,Stop,Next,Play,PlayFast,|,VolumeDown,Mute,VolumeUp";

}  // namespace

std::map<std::string, SkinCell> SkinDescription::defaultCells() {
    std::map<std::string, SkinCell> cells;
    for (size_t i = 0; i < std::size(kCellNames); ++i)
        cells[kCellNames[i]] = kDefaultCells[i];
    return cells;
}

std::vector<std::string> SkinDescription::defaultButtons() {
    return splitList(kDefaultButtonOrder);
}

SkinDescription SkinDescription::load(const std::string& path) {
    SkinDescription skin;
    ProfileFile file = ProfileFile::load(path);
    skin.name = file.getString("Skin", "Name", skin.name);
    readColour(file, "Background", skin.background);
    readColour(file, "Panel", skin.panel);
    readColour(file, "Text", skin.text);
    readColour(file, "MutedText", skin.mutedText);
    readColour(file, "Accent", skin.accent);
    readColour(file, "Border", skin.border);
    readColour(file, "ListBase", skin.listBase);
    readInt(file, "MainWindow", "Width", skin.windowWidth, 640, 8192);
    readInt(file, "MainWindow", "Height", skin.windowHeight, 480, 8192);
    readInt(file, "MainWindow", "MinWidth", skin.minWidth, 640, 8192);
    readInt(file, "MainWindow", "MinHeight", skin.minHeight, 480, 8192);
    readInt(file, "Panel", "FileListWidth", skin.fileListWidth, 160, 1000);
    readInt(file, "Panel", "SideWidth", skin.sideWidth, 200, 1000);
    readInt(file, "Panel", "GraphHeight", skin.graphHeight, 80, 1000);
    readInt(file, "Panel", "LogPaneWidth", skin.logPaneWidth, 200, 1200);
    readInt(file, "Panel", "ButtonHeight", skin.buttonHeight, 20, 96);
    readInt(file, "Panel", "DigitHeight", skin.digitHeight, 24, 120);
    readInt(file, "Panel", "PlayTimeHeight", skin.playTimeHeight, 40, 200);
    readInt(file, "Panel", "Spacing", skin.spacing, 0, 32);
    for (size_t i = 0; i < std::size(kCellNames); ++i) {
        // Each cell starts from its current value, so a section that sets only Row keeps the
        // default Column and ColumnSpan.
        SkinCell cell = skin.cells[kCellNames[i]];
        readInt(file, kCellNames[i], "Row", cell.row, 0, 16);
        readInt(file, kCellNames[i], "Column", cell.column, 0, 16);
        readInt(file, kCellNames[i], "ColumnSpan", cell.columnSpan, 1, 16);
        skin.cells[kCellNames[i]] = cell;
    }
    std::string order = file.getString("ButtonStrip", "Order", "", 2000);
    // An empty or missing order keeps the default strip, and "|" items stay in the list as group
    // separators.
    if (!order.empty()) skin.buttons = splitList(order);
    return skin;
}

}  // namespace dl

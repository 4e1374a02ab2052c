#pragma once
// The skin description (drivlook.dsc): colours, the main window's sizes, the sizes of the
// panel's areas, the places of the digit and car-signal displays and the order of the
// playback buttons.

#include <QColor>
#include <map>
#include <string>
#include <vector>

namespace dl {

struct SkinCell {
    int row = 0;
    int column = 0;
    int columnSpan = 1;
};

struct SkinDescription {
    std::string name = "Drivlook Dark";
    QColor background{0x16, 0x19, 0x1d};
    QColor panel{0x1f, 0x24, 0x2a};
    QColor text{0xe6, 0xe9, 0xee};
    QColor mutedText{0x8a, 0x94, 0xa0};
    QColor accent{0x3a, 0xa0, 0xff};
    QColor border{0x2c, 0x33, 0x3b};
    QColor listBase{0x12, 0x15, 0x19};

    int windowWidth = 1280;
    int windowHeight = 800;
    int minWidth = 1024;
    int minHeight = 640;

    int fileListWidth = 280;
    int sideWidth = 360;
    int graphHeight = 190;
    int logPaneWidth = 360;
    int buttonHeight = 32;
    int digitHeight = 46;
    int playTimeHeight = 74;
    int spacing = 6;

    // DigitDateTime, DigitSpeed, DigitX, DigitY, DigitZ, DigitGps, CarSignal.
    std::map<std::string, SkinCell> cells = defaultCells();
    // Button names in strip order; "|" separates groups.
    std::vector<std::string> buttons = defaultButtons();

    static std::map<std::string, SkinCell> defaultCells();
    static std::vector<std::string> defaultButtons();

    // Reads a description; missing keys keep the built-in values.
    static SkinDescription load(const std::string& path);
};

}  // namespace dl

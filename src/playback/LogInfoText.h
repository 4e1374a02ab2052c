#pragma once
// The texts of the log information pane: one row per label with its value, for the
// position the play clock last showed.

#include <optional>
#include <string>
#include <vector>

#include "app/CourseName.h"
#include "app/DisplayFormat.h"
#include "app/LanguageTable.h"
#include "app/LoadedKind.h"
#include "platform/SystemTime.h"

namespace dl {

// What the information pane shows of a position (a log record or a frame).
struct PositionInfo {
    LoadedKind entryKind = LoadedKind::None;  // its label: "EVENT File", "NORMAL File", ...
    std::string entryName;
    std::optional<SYSTEMTIME> recorderTime;
    std::optional<SYSTEMTIME> gpsTime;
    bool gpsValid = false;
    double latitudeDeg = 0;   // negative = south
    double longitudeDeg = 0;  // negative = west
    float speedKmh = 0;
    std::optional<float> headingDeg;  // none: unknown (frames carry no heading)
    std::string clockCheck;           // a log's recorder clock against GPS; no row when empty
    std::string timeNote;             // GPS-corrected or uncorrected times; no row when empty
};

struct InfoRow {
    std::string label;
    std::string value;
    bool operator==(const InfoRow&) const = default;
};

// Degrees, minutes and seconds of a decimal angle, with the hemisphere letter.
struct Dms {
    int degrees = 0;
    int minutes = 0;
    double seconds = 0;
    char hemisphere = 'N';
};
Dms toDms(double decimalDeg, char positive, char negative);

// Speed rounded as the panes and the search show it (value + 0.5, truncated).
int roundedSpeed(float speedKmh);

// The image-information panel's lines: speed and GPS position of the shown frame.
struct ImgInfoLines {
    std::string speed;
    std::string latitude;
    std::string longitude;
    bool operator==(const ImgInfoLines&) const = default;
};
ImgInfoLines imgInfoLines(int speedKmh, double latitudeDeg, double longitudeDeg,
                          const LanguageTable& texts, const DisplayFormat& format);

std::vector<InfoRow> logInfoRows(const PositionInfo& position, const LanguageTable& texts,
                                 const DisplayFormat& format);

}  // namespace dl

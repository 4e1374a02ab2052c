#include "catalogue/LogDuration.h"

namespace dl {

// Reading the "$TQDRL" times comes with the log reader; until then no log has a valid time.
std::string logDurationText(const std::string&, const LogDurationTexts& units) {
    return "0 " + units.minute;
}

std::string GetLogDuration(const std::string& path, const LanguageTable& texts) {
    return logDurationText(
        path, {texts.text("GUI", "Minute", "Min"), texts.text("GUI", "Second", "Sec")});
}

}  // namespace dl

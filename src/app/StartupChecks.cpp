#include "app/StartupChecks.h"

#include <fstream>

#include "platform/FileSearch.h"
#include "platform/TextCodec.h"

namespace dl {

std::optional<std::string> missingProgramFile(const std::string& programFolder) {
    for (const char* name : {kSkinFileName, kCheckFileName}) {
        std::ifstream in(joinPath(programFolder, name));
        if (!in) return std::string(name);
    }
    return std::nullopt;
}

std::string checkFileMessage(const LanguageTable& texts, const std::string& missingFile) {
    return texts.text("GUI", "CheckFile", "Check File") + " : " + missingFile;
}

bool hasDebugSwitch(const std::vector<std::string>& arguments) {
    // Each argument is compared whole: a card path such as /media/debug must not switch
    // debug mode on.
    for (const auto& argument : arguments) {
        std::string lower = toLowerAscii(argument);
        if (lower == "/debug" || lower == "--debug") return true;
    }
    return false;
}

}  // namespace dl

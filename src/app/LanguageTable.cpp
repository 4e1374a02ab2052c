#include "app/LanguageTable.h"

#include "platform/FileSearch.h"
#include "platform/ProfileFile.h"
#include "platform/TextCodec.h"
#include "platform/Trace.h"

namespace dl {

LanguageTable LanguageTable::choose(const std::string& programFolder) {
    std::string chosen;
    for (const auto& path : findEntries(programFolder, "rovududolang_*.ini", EntryKind::File)) {
        chosen = path;
        // Only the file name decides: a folder such as "/opt/x_env" must not make every
        // language file look English.
        std::string name = toLowerAscii(fileNameOf(path));
        size_t english = name.find("_en", 1);
        if (english == std::string::npos) break;
    }
    DL_TRACE("Language file : %s", chosen.c_str());
    return LanguageTable(chosen);
}

std::string LanguageTable::text(const std::string& section, const std::string& key,
                                const std::string& defaultText) const {
    if (path_.empty()) return expandLineBreaks(defaultText);
    return expandLineBreaks(ProfileFile::readString(path_, section, key, defaultText));
}

std::string expandLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string GetDayName(int index, const LanguageTable& texts) {
    static const char* const kKeys[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};
    static const char* const kDefaults[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    if (index < 0 || index > 6) return "???";
    return texts.text("GUI", kKeys[index], kDefaults[index]);
}

std::string channelName(int channel, const LanguageTable& texts) {
    switch (channel) {
        case 0:
            return texts.text("GUI", "FrontView", "Front");
        case 1:
            return texts.text("GUI", "InteriorView", "Interior");
        case 2:
            return texts.text("GUI", "RearView", "Rear");
        default:
            return {};
    }
}

}  // namespace dl

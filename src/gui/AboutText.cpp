/*
 * Builds the About box's texts from the language table, the viewer settings and the open card's
 * version file. Each label is looked up by section and key, with a fallback text. The recorder
 * line ends in an empty version when no card folder is given or the version file cannot be
 * resolved.
 */
#include "gui/AboutText.h"

#include "platform/FileSearch.h"
#include "platform/ProfileFile.h"

namespace dl {

std::string recorderVersion(const std::string& cardFolder) {
    if (cardFolder.empty()) return {};
    auto config = resolvePath(cardFolder, "config/version.ini");
    if (!config) return {};
    return ProfileFile::readString(*config, "VERSION", "INFO", "");
}

AboutText aboutText(const LanguageTable& texts, const ViewerSettings& settings,
                    const std::string& cardFolder, const std::string& viewerVersion) {
    AboutText about;
    about.caption = texts.text("GUI", "Information", "Information") + " " + settings.shownModelName;
    about.recorderLine = texts.text("GUI", "MachineVersion", "Recoder Version") + " : " +
                         recorderVersion(cardFolder);
    about.viewerLine = texts.text("GUI", "PCVersion", "Drivlook Version") + " : " + viewerVersion;
    // A vendorKind of 1 selects the "for … drive recorders" wording; every other value selects
    // "supplied by".
    about.notice = settings.vendorKind == 1
                       ? "Drivlook for " + settings.vendorName() + " drive recorders."
                       : "Drivlook, supplied by " + settings.vendorName() + ".";
    about.okText = texts.text("GUI", "OK", "OK");
    return about;
}

}  // namespace dl

#pragma once
// The texts of the About box: caption, recorder version from the open card, our version
// and the vendor's notice.

#include <string>

#include "app/LanguageTable.h"
#include "app/ViewerSettings.h"

namespace dl {

struct AboutText {
    std::string caption;
    std::string recorderLine;
    std::string viewerLine;
    std::string notice;
    std::string okText;
};

// INFO of section "VERSION" in <card>/config/version.ini; empty without a card or file.
std::string recorderVersion(const std::string& cardFolder);

AboutText aboutText(const LanguageTable& texts, const ViewerSettings& settings,
                    const std::string& cardFolder, const std::string& viewerVersion);

}  // namespace dl

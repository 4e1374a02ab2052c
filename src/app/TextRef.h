#pragma once
// A text of the language table as a call site names it: section, key and the call site's
// English default. It is looked up when it is shown.

#include <string>

#include "app/LanguageTable.h"

namespace dl {

struct TextRef {
    std::string section;
    std::string key;
    std::string defaultText;

    // The text in the table, or the default when the table has none.
    std::string in(const LanguageTable& texts) const {
        return texts.text(section, key, defaultText);
    }
    friend bool operator==(const TextRef&, const TextRef&) = default;
};

// The caption of messages that name no other: the application's title.
inline const TextRef kAppTitle{"GUI", "AppTitle", "Drivlook"};

}  // namespace dl

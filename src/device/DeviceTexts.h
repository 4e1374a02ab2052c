#pragma once
// The texts of the device tools: every message is looked up in the language table with
// the caption "Setting" unless a flow names another one.

#include <string>

#include "app/LanguageTable.h"
#include "app/Prompts.h"

namespace dl {

class DeviceTexts {
  public:
    explicit DeviceTexts(const LanguageTable& texts) : texts_(texts) {}

    // The caption of the device tools' messages.
    static TextRef caption() { return {"GUI", "Setting", "Setting"}; }
    // A message of section "Message".
    static TextRef message(const std::string& key, const std::string& defaultText) {
        return {"Message", key, defaultText};
    }
    // A message of section "Message" with more after its text (a path, a reason); it keeps
    // the message's key.
    PromptText message(const std::string& key, const std::string& defaultText,
                       const std::string& more) const;
    // A text of section "GUI".
    std::string gui(const std::string& key, const std::string& defaultText) const;
    const LanguageTable& table() const { return texts_; }

  private:
    const LanguageTable& texts_;
};

}  // namespace dl

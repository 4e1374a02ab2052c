#pragma once
// The texts of the device tools: every message is looked up in the language table with
// the caption "Setting" unless a flow names another one.

#include <string>

#include "app/LanguageTable.h"
#include "device/UserQuestions.h"

namespace dl {

class DeviceTexts {
  public:
    explicit DeviceTexts(const LanguageTable& texts) : texts_(texts) {}

    // A message of section "Message" with the caption "Setting".
    Question message(const std::string& key, const std::string& defaultText) const;
    // A text of section "GUI".
    std::string gui(const std::string& key, const std::string& defaultText) const;
    const LanguageTable& table() const { return texts_; }

  private:
    const LanguageTable& texts_;
};

}  // namespace dl

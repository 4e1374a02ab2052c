/*
 * Looks up language-table texts in section "Message" or "GUI" with a default; message appends
 * extra text after the lookup and keeps the key.
 */
#include "device/DeviceTexts.h"

namespace dl {

PromptText DeviceTexts::message(const std::string& key, const std::string& defaultText,
                                const std::string& more) const {
    return PromptText::formatted(key, texts_.text("Message", key, defaultText) + more);
}

std::string DeviceTexts::gui(const std::string& key, const std::string& defaultText) const {
    return texts_.text("GUI", key, defaultText);
}

}  // namespace dl

#include "device/DeviceTexts.h"

namespace dl {

Question DeviceTexts::message(const std::string& key, const std::string& defaultText) const {
    return {gui("Setting", "Setting"), key, texts_.text("Message", key, defaultText)};
}

std::string DeviceTexts::gui(const std::string& key, const std::string& defaultText) const {
    return texts_.text("GUI", key, defaultText);
}

}  // namespace dl

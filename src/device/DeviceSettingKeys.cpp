/*
 * Maps set.ini key names onto edits of a DeviceSettingModel for the command line. applySettingKey
 * lowercases the key and sends names ending in a digit 1..3 (unless they start with "accsen") to
 * the channel handler and all others to the card-wide handler. Each handler returns an empty
 * string on success or a sentence naming the problem. List values must match an offered choice;
 * channel use and mode go through the model's setters, which rebuild dependent lists.
 */
#include "device/DeviceSettingKeys.h"

#include "platform/TextCodec.h"

namespace dl {
namespace {

// "PRERECINT2" → stem "PRERECINT", channel 1; nullopt without a channel digit 1..3.
std::optional<std::pair<std::string, size_t>> splitChannelKey(const std::string& key) {
    // A single character cannot hold both a stem and a channel digit.
    if (key.size() < 2) return std::nullopt;
    char digit = key.back();
    if (digit < '1' || digit > '3') return std::nullopt;
    // The stem is lowered and the channel made zero-based: "RecIngMode3" gives ("recingmode", 2).
    return std::make_pair(toLowerAscii(key.substr(0, key.size() - 1)), size_t(digit - '1'));
}

// Lists every offered value: PRERECINT1=7 against 1, 5, 10 gives "PRERECINT1=7 is not offered
// (choices: 1, 5, 10)".
std::string notOffered(const std::string& key, int value, const ChoiceList& list) {
    std::string offered;
    for (int choice : list.values())
        offered += (offered.empty() ? "" : ", ") + std::to_string(choice);
    return key + "=" + std::to_string(value) + " is not offered (choices: " + offered + ")";
}

// On failure the list's selection is left unchanged.
std::string select(ChoiceList& list, const std::string& key, int value) {
    return list.selectValue(value) ? "" : notOffered(key, value, list);
}

std::string applyChannelKey(DeviceSettingModel& model, const std::string& key,
                            const std::string& stem, size_t channel, int value) {
    if (stem == "usechannel") {
        // CH1 accepts only 1 and changes nothing in the model.
        if (channel == 0) return value == 1 ? "" : "USECHANNEL1 is always 1";
        if (value != 0 && value != 1) return key + " takes 0 or 1";
        model.setChannelUsed(channel, value == 1);
        return "";
    }
    if (stem == "recingmode") {
        // Other modes are refused before the model sees them.
        if (value != kNormalMode && value != kEventMode) return key + " takes 1 or 2";
        model.setRecordingMode(channel, value);
        return "";
    }
    // Pre and post rates of every channel all select the one shared frame-rate list; the channel
    // index is ignored, as it is for quality.
    if (stem == "prerecint" || stem == "postrecint") return select(model.frameRate(), key, value);
    if (stem == "videoquality") return select(model.videoQuality(), key, value);
    // Remaining stems, such as PRERECTIME, are refused.
    return key + " is read only here";
}

std::string applyCardKey(DeviceSettingModel& model, const std::string& key, int value) {
    std::string lower = toLowerAscii(key);
    if (lower == "recmod") return select(model.writingMode(), key, value);
    if (lower == "recaudio") return select(model.recordAudio(), key, value);
    if (lower == "maxeventnum") return select(model.eventRecord(), key, value);
    if (lower == "carpulsetype") return select(model.carPulseType(), key, value);
    // The axis comes from the last letter: 'x' is 0, 'y' is 1, 'z' is 2.
    if (lower == "accsenx" || lower == "accseny" || lower == "accsenz")
        return select(model.triggerLevel(size_t(lower.back() - 'x')), key, value);
    if (lower == "trgset") {
        // Bit 0 is the g-sensor trigger and bit 1 the switch trigger: 2 turns on the switch only.
        if (value < 0 || value > 3) return "TRGSET takes 0..3";
        model.gSensorTrigger = (value & 1) != 0;
        model.switchTrigger = (value & 2) != 0;
        return "";
    }
    if (lower == "accsen") {
        // Bit 0 is simple mode and the rest the level: 7 sets simple mode and selects level 3;
        // simple mode is set even if the level is not offered.
        if (value < 0 || value > 9) return "ACCSEN takes 0..9";
        model.simpleMode = (value & 1) != 0;
        return select(model.sensitivityLevel(), key, value >> 1);
    }
    return key + " is not a setting that can be changed";
}

}  // namespace

bool isChannelSetupKey(const std::string& key) {
    auto split = splitChannelKey(key);
    return split && (split->first == "usechannel" || split->first == "recingmode");
}

std::string applySettingKey(DeviceSettingModel& model, const std::string& key, int value) {
    std::string lower = toLowerAscii(key);
    // Keys beginning with "accsen" skip the channel split and always reach the card-wide handler.
    if (lower.rfind("accsen", 0) != 0)
        if (auto split = splitChannelKey(key))
            return applyChannelKey(model, key, split->first, split->second, value);
    return applyCardKey(model, key, value);
}

}  // namespace dl

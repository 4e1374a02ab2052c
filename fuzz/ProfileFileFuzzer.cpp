// The INI reader on arbitrary bytes, as each of its readers meets them: the card's set.ini
// through the recorder settings and the device-setting dialog's model, the viewer's own
// settings file, a language file, and the reader itself with an update written back and
// read again. The first byte chooses the reader and whether the rest is given as UTF-16LE
// (each byte one code unit, after a byte-order mark) or as 8-bit text.
//
// Settings are written through fsync: with TMPDIR on a tmpfs (/dev/shm) it runs about ten
// times faster. The program's own .ini files and a sample card's set.ini, each behind one
// choosing byte, make good seeds (-max_len=4096).
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "app/LanguageTable.h"
#include "app/ViewerSettings.h"
#include "device/DeviceSettingModel.h"
#include "device/RecorderSettings.h"
#include "platform/ProfileFile.h"

namespace {

// A private folder holding a card's config folder and a program folder.
class Folders {
  public:
    Folders() {
        root_ = (std::filesystem::temp_directory_path() /
                 ("drivlook-fuzz-ini-" + std::to_string(std::random_device{}())))
                    .string();
        std::filesystem::create_directories(root_ + "/card/config");
        std::filesystem::create_directories(root_ + "/program");
        // No user settings folder: the viewer reads its settings from the program folder.
        ::setenv("XDG_CONFIG_HOME", "/proc/drivlook-none", 1);
        ::setenv("HOME", "/proc/drivlook-none", 1);
    }
    ~Folders() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    std::string card() const { return root_ + "/card"; }
    std::string program() const { return root_ + "/program"; }

  private:
    std::string root_;
};

const Folders& folders() {
    static Folders instance;
    return instance;
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string asUtf16(std::string_view text) {
    std::string bytes = "\xFF\xFE";
    for (char c : text) {
        bytes.push_back(c);
        bytes.push_back(c == '\x01' ? '\xD8' : '\0');  // some lone surrogates too
    }
    return bytes;
}

void recorderSettings(const std::string& bytes) {
    writeBytes(folders().card() + "/config/set.ini", bytes);
    dl::RecorderSettings read = dl::readRecorderSettings(folders().card(), uint64_t(4) << 30);
    dl::DeviceSettingModel model(read, {2, uint64_t(4) << 30, dl::VideoStandard::Pal});
    model.setChannelUsed(2, true);
    model.setRecordingMode(1, dl::kEventMode);
    dl::setIniValues(model.settingsToSave());
}

void viewerSettings(const std::string& bytes) {
    writeBytes(folders().program() + "/" + dl::ViewerSettings::kFileName, bytes);
    dl::ViewerSettings::load(folders().program());
}

void languageFile(const std::string& bytes) {
    writeBytes(folders().program() + "/rovududolang_en.ini", bytes);
    dl::LanguageTable texts = dl::LanguageTable::choose(folders().program());
    texts.text("Message", "SaveSetFail", "Save setting Error");
    texts.text("GUI", "Setting", "Setting");
}

// An update keeps every other line, and what was written reads back the same.
void profileRoundTrip(const std::string& bytes) {
    std::string path = folders().card() + "/config/round.ini";
    writeBytes(path, bytes);
    dl::ProfileFile profile = dl::ProfileFile::load(path);
    for (const std::string& section : profile.sectionNames())
        for (const std::string& key : profile.keyNames(section)) {
            profile.getString(section, key, "", 7);
            profile.getInt(section, key, -1);
        }
    profile.unusableReason("SET");
    profile.setString("SET", "RECAUDIO", "0");
    profile.removeKey("SET", "MAXEVENTNUM");
    if (!profile.save(path)) return;
    dl::ProfileFile again = dl::ProfileFile::load(path);
    if (again.getString("SET", "RECAUDIO", "missing") != "0") __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string bytes = (data[0] & 4) != 0 ? asUtf16(text) : std::string(text);
    switch (data[0] & 3) {
        case 0:
            recorderSettings(bytes);
            break;
        case 1:
            viewerSettings(bytes);
            break;
        case 2:
            languageFile(bytes);
            break;
        default:
            profileRoundTrip(bytes);
            break;
    }
    return 0;
}

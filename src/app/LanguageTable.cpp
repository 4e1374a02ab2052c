/*
 * Picks a language file and serves texts from it through a cache shared by every copy of a table.
 * choose scans the program folder. text compares the file's current write time and size with the
 * stamp saved at the last read, and reloads the ProfileFile under the cache's mutex when they
 * differ. It then reads outside the lock from the snapshot it kept. Texts and defaults both pass
 * through expandLineBreaks, and the day and camera helpers are look-ups in section GUI.
 */
#include "app/LanguageTable.h"

#include <filesystem>
#include <mutex>

#include "platform/FileSearch.h"
#include "platform/ProfileFile.h"
#include "platform/TextCodec.h"
#include "platform/Trace.h"

namespace dl {

LanguageTable LanguageTable::choose(const std::string& programFolder) {
    std::string chosen;
    // Files are taken in the order findEntries returns them. The loop stops at the first name that
    // is not English; otherwise it ends on the last file seen.
    for (const auto& path : findEntries(programFolder, "rovududolang_*.ini", EntryKind::File)) {
        chosen = path;
        // Only the file name decides: a folder such as "/opt/x_env" must not make every
        // language file look English.
        std::string name = toLowerAscii(fileNameOf(path));
        // Searching from index 1 ignores an "_en" at the very start of a name. Any "_en" elsewhere
        // counts as English, so both rovududolang_en.ini and rovududolang_eng.ini are passed over.
        size_t english = name.find("_en", 1);
        if (english == std::string::npos) break;
    }
    DL_TRACE("Language file : %s", chosen.c_str());
    return LanguageTable(chosen);
}

// The file as last read, with what it looked like then.
struct LanguageTable::Cache {
    struct Stamp {
        std::filesystem::file_time_type modified{};
        uintmax_t size = 0;
        bool exists = false;
        bool operator==(const Stamp&) const = default;
    };
    // An error while reading the time gives the all-default stamp. A file that stays missing
    // therefore keeps matching its stamp, and whatever load gave for it stays in use until the
    // file appears.
    static Stamp stampOf(const std::string& path) {
        std::error_code error;
        Stamp stamp;
        stamp.modified = std::filesystem::last_write_time(path, error);
        if (error) return {};
        stamp.size = std::filesystem::file_size(path, error);
        stamp.exists = !error;
        return stamp;
    }

    std::mutex mutex;  // look-ups come from any thread
    bool read = false;
    Stamp stamp;
    std::shared_ptr<const ProfileFile> profile;
};

LanguageTable::LanguageTable(std::string languageFile)
    : path_(std::move(languageFile)), cache_(std::make_shared<Cache>()) {}

std::string LanguageTable::text(const std::string& section, const std::string& key,
                                const std::string& defaultText) const {
    // A default-constructed table has neither a path nor a cache, and returns only defaults.
    if (path_.empty() || !cache_) return expandLineBreaks(defaultText);
    std::shared_ptr<const ProfileFile> profile;
    {
        std::lock_guard lock(cache_->mutex);
        const Cache::Stamp stamp = Cache::stampOf(path_);
        // A first look-up reloads the file, and so does any change in write time, size or
        // existence.
        if (!cache_->read || !(stamp == cache_->stamp)) {
            cache_->profile = std::make_shared<const ProfileFile>(ProfileFile::load(path_));
            cache_->stamp = stamp;
            cache_->read = true;
        }
        // Copying the shared_ptr lets the look-up below run unlocked, even if another thread swaps
        // in a newer profile meanwhile.
        profile = cache_->profile;
    }
    return expandLineBreaks(profile->getString(section, key, defaultText));
}

std::string expandLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end, or before any character other than n, is copied unchanged.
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
        // Channels outside 0..2 give an empty name rather than a default.
        default:
            return {};
    }
}

}  // namespace dl

#pragma once
// The per-language text table: every text the viewer shows is looked up by section, key
// and the English default of the call site, in the chosen rovududolang_*.ini file.

#include <memory>
#include <string>

namespace dl {

class LanguageTable {
  public:
    LanguageTable() = default;
    explicit LanguageTable(std::string languageFile);

    // Chooses the language file among rovududolang_*.ini in programFolder: the first file
    // whose name is not an English one, else the last file seen; none gives an empty path.
    static LanguageTable choose(const std::string& programFolder);

    // The text of (section, key) with only the "\n" escape interpreted; the default when
    // the file or key is missing. The file is read anew whenever it has changed since the
    // last look-up (its size or modification time), so an edit shows at once while the
    // texts drawn over every picture cost no reading. Any thread.
    std::string text(const std::string& section, const std::string& key,
                     const std::string& defaultText) const;

    const std::string& path() const { return path_; }

  private:
    struct Cache;
    std::string path_;
    std::shared_ptr<Cache> cache_;  // shared by the copies of a table
};

// Replaces every backslash-n pair with a line break; no other escape is interpreted.
std::string expandLineBreaks(const std::string& text);

// The short day name of a day of the week (0 Sunday .. 6 Saturday) from section "GUI";
// "???" outside that range.
std::string GetDayName(int index, const LanguageTable& texts);

// The name of a camera (0 front, 1 interior, 2 rear) from section "GUI"; empty otherwise.
std::string channelName(int channel, const LanguageTable& texts);

}  // namespace dl

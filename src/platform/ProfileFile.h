#pragma once
// Windows-style private-profile (INI) files.
//
// Section and key names compare case-insensitively; values are trimmed and a pair of
// surrounding double quotes is removed. A key present with an empty value reads as "";
// a missing file, section or key reads as the caller's default. Files in UTF-16LE with
// a byte-order mark and 8-bit files (UTF-8, or Latin-1 where the bytes are not valid
// UTF-8) are both read; texts are UTF-8 in memory. Writing updates the key in place,
// keeps every other line, keeps the file's encoding and line ends, and replaces the
// file atomically (a new file beside it, synced, then renamed over it).

#include <optional>
#include <string>
#include <vector>

namespace dl {

class ProfileFile {
  public:
    enum class Encoding { Utf8, Utf8Bom, Latin1, Utf16Le };

    // Values longer than this many characters are cut (the readers' 500-character buffer).
    static constexpr size_t kDefaultMaxChars = 499;

    // Loads a file; a missing or unreadable file gives an empty profile (readProblem()
    // tells why a file that exists could not be read).
    static ProfileFile load(const std::string& path);

    std::optional<std::string> find(const std::string& section, const std::string& key) const;
    std::string getString(const std::string& section, const std::string& key,
                          const std::string& defaultValue,
                          size_t maxChars = kDefaultMaxChars) const;
    // Leading blanks, an optional sign and decimal digits; an empty or missing value gives
    // the default, a value without digits gives 0.
    int getInt(const std::string& section, const std::string& key, int defaultValue) const;

    std::vector<std::string> sectionNames() const;
    std::vector<std::string> keyNames(const std::string& section) const;

    void setString(const std::string& section, const std::string& key, const std::string& value);
    void removeKey(const std::string& section, const std::string& key);

    // The file's bytes in its encoding and line ends.
    std::string bytes() const;

    // Writes the whole profile to path atomically; false when any step fails (the old
    // file is then untouched).
    bool save(const std::string& path) const;

    Encoding encoding() const { return encoding_; }
    void setEncoding(Encoding encoding) { encoding_ = encoding; }
    bool existed() const { return existed_; }
    // Why the file could not be read ("Permission denied"); empty when it was read or is
    // missing.
    const std::string& readProblem() const { return readProblem_; }
    // Why a file that exists cannot serve as settings with keys in section: unreadable,
    // empty, or without that section's keys. Empty when it can, or when it is missing.
    std::string unusableReason(const std::string& section) const;

    // One-shot helpers with the profile functions' shape: each call reads the file anew.
    static std::string readString(const std::string& path, const std::string& section,
                                  const std::string& key, const std::string& defaultValue,
                                  size_t maxChars = kDefaultMaxChars);
    static int readInt(const std::string& path, const std::string& section, const std::string& key,
                       int defaultValue);
    static bool writeString(const std::string& path, const std::string& section,
                            const std::string& key, const std::string& value);
    static bool writeInt(const std::string& path, const std::string& section,
                         const std::string& key, int value);

  private:
    struct Line {
        std::string text;  // without the line end
    };
    std::optional<size_t> findSectionLine(const std::string& section) const;
    std::optional<size_t> findKeyLine(size_t sectionLine, const std::string& key) const;
    size_t sectionEnd(size_t sectionLine) const;

    std::vector<Line> lines_;
    Encoding encoding_ = Encoding::Utf8;
    std::string lineEnd_ = "\r\n";
    bool existed_ = false;
    std::string readProblem_;
};

// Writes bytes to path atomically: a temporary file in the same folder, synced, renamed.
bool writeFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace dl

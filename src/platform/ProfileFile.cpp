/*
 * Keeps an INI file as its list of lines, decoded to UTF-8, so an edit touches only the lines it
 * must and every other line is written back as read. load detects the encoding and line end. A
 * lookup scans for a section header, then for a key up to the next header. setString and removeKey
 * change the list, and bytes re-encodes it for save, which replaces the file through
 * writeFileAtomically.
 */
#include "platform/ProfileFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/FileSearch.h"
#include "platform/TextCodec.h"

namespace dl {
namespace {

std::string trim(const std::string& text) {
    const char* blanks = " \t\r\n";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// Only a matching pair is removed; a lone '"' or an unbalanced quote stays.
std::string unquote(const std::string& value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

bool isComment(const std::string& trimmed) {
    return !trimmed.empty() && trimmed[0] == ';';
}

// "[name]" → name; nullopt when the line is no section header.
std::optional<std::string> sectionNameOf(const std::string& line) {
    std::string trimmed = trim(line);
    // Text after the closing bracket is ignored, so "[ Main ] ; note" names "Main".
    if (trimmed.size() < 2 || trimmed.front() != '[') return std::nullopt;
    size_t close = trimmed.find(']');
    if (close == std::string::npos) return std::nullopt;
    return trim(trimmed.substr(1, close - 1));
}

// "key=value" → key; nullopt for blank, comment and section lines.
std::optional<std::string> keyNameOf(const std::string& line) {
    std::string trimmed = trim(line);
    // A line without '=' is neither key nor header and is passed over by every lookup.
    if (trimmed.empty() || isComment(trimmed) || trimmed.front() == '[') return std::nullopt;
    size_t equals = trimmed.find('=');
    if (equals == std::string::npos) return std::nullopt;
    return trim(trimmed.substr(0, equals));
}

// Splits at the first '=' so a value may hold '=': "a=b=c" gives "b=c".
std::string valueOf(const std::string& line) {
    size_t equals = line.find('=');
    return equals == std::string::npos ? std::string() : unquote(trim(line.substr(equals + 1)));
}

}  // namespace

ProfileFile ProfileFile::load(const std::string& path) {
    ProfileFile profile;
    std::optional<std::string> read = readFileBytes(path, profile.readProblem_);
    bool ok = read.has_value();
    std::string bytes = read.value_or(std::string());
    profile.existed_ = ok;
    std::string text;
    // The checks run in order: a UTF-16LE mark, a UTF-8 mark, plain valid UTF-8, then Latin-1 for
    // anything else. The mark is dropped here and restored by bytes().
    if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE) {
        profile.encoding_ = Encoding::Utf16Le;
        text = utf16leToUtf8(std::string_view(bytes).substr(2));
    } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        profile.encoding_ = Encoding::Utf8Bom;
        text = bytes.substr(3);
    } else if (isValidUtf8(bytes)) {
        text = std::move(bytes);
    } else {
        profile.encoding_ = Encoding::Latin1;
        text = latin1ToUtf8(bytes);
    }
    // lineEnd_ starts as CRLF and turns to LF only for a file that was read, holds no CRLF and
    // holds at least one LF. A file mixing both, or one line with no end, is therefore written
    // with CRLF.
    if (ok && text.find("\r\n") == std::string::npos && text.find('\n') != std::string::npos)
        profile.lineEnd_ = "\n";
    std::string line;
    std::istringstream stream(text);
    while (std::getline(stream, line)) {
        // getline splits at LF, so the CR of a CRLF is removed here. A last line without an end is
        // kept, and a final line end adds no empty line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        profile.lines_.push_back({line});
    }
    return profile;
}

// The reasons go from unreadable to empty to keyless; a file of only blank lines, or of none,
// counts as empty.
std::string ProfileFile::unusableReason(const std::string& section) const {
    if (!readProblem_.empty()) return readProblem_;
    if (!existed_) return {};
    bool blank = true;
    for (const Line& line : lines_)
        blank = blank && trim(line.text).empty();
    if (blank) return "the file is empty";
    if (keyNames(section).empty()) return "it holds no [" + section + "] settings";
    return {};
}

std::optional<size_t> ProfileFile::findSectionLine(const std::string& section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        auto name = sectionNameOf(lines_[i].text);
        // Only the first header with this name counts, so keys under a later duplicate are never
        // found.
        if (name && equalsIgnoreCase(*name, section)) return i;
    }
    return std::nullopt;
}

// Gives the index of the next header, or lines_.size() for the last section.
size_t ProfileFile::sectionEnd(size_t sectionLine) const {
    size_t i = sectionLine + 1;
    while (i < lines_.size() && !sectionNameOf(lines_[i].text))
        ++i;
    return i;
}

std::optional<size_t> ProfileFile::findKeyLine(size_t sectionLine, const std::string& key) const {
    size_t end = sectionEnd(sectionLine);
    for (size_t i = sectionLine + 1; i < end; ++i) {
        auto name = keyNameOf(lines_[i].text);
        if (name && equalsIgnoreCase(*name, key)) return i;
    }
    return std::nullopt;
}

std::optional<std::string> ProfileFile::find(const std::string& section,
                                             const std::string& key) const {
    auto sectionLine = findSectionLine(section);
    if (!sectionLine) return std::nullopt;
    auto keyLine = findKeyLine(*sectionLine, key);
    if (!keyLine) return std::nullopt;
    return valueOf(lines_[*keyLine].text);
}

std::string ProfileFile::getString(const std::string& section, const std::string& key,
                                   const std::string& defaultValue, size_t maxChars) const {
    return utf8Prefix(find(section, key).value_or(defaultValue), maxChars);
}

int ProfileFile::getInt(const std::string& section, const std::string& key,
                        int defaultValue) const {
    auto value = find(section, key);
    if (!value || value->empty()) return defaultValue;
    const char* text = value->c_str();
    char* end = nullptr;
    errno = 0;
    // strtoll skips leading blanks and stops at the first non-digit, so "12abc" gives 12.
    long long number = std::strtoll(text, &end, 10);
    if (end == text) return 0;
    // Values outside the 32-bit range saturate: "99999999999" gives INT32_MAX and "-99999999999"
    // gives INT32_MIN.
    if (errno == ERANGE || number > INT32_MAX || number < INT32_MIN)
        return number < 0 ? INT32_MIN : INT32_MAX;
    return int(number);
}

std::vector<std::string> ProfileFile::sectionNames() const {
    std::vector<std::string> names;
    for (const auto& line : lines_)
        if (auto name = sectionNameOf(line.text)) names.push_back(*name);
    return names;
}

std::vector<std::string> ProfileFile::keyNames(const std::string& section) const {
    std::vector<std::string> names;
    auto sectionLine = findSectionLine(section);
    if (!sectionLine) return names;
    size_t end = sectionEnd(*sectionLine);
    for (size_t i = *sectionLine + 1; i < end; ++i)
        if (auto name = keyNameOf(lines_[i].text)) names.push_back(*name);
    return names;
}

void ProfileFile::setString(const std::string& section, const std::string& key,
                            const std::string& value) {
    // The whole line is replaced, so the key takes the caller's spelling.
    std::string newLine = key + "=" + value;
    auto sectionLine = findSectionLine(section);
    if (!sectionLine) {
        // A new section goes at the end, after one blank line unless the last line is already
        // blank.
        if (!lines_.empty() && !trim(lines_.back().text).empty()) lines_.push_back({""});
        lines_.push_back({"[" + section + "]"});
        lines_.push_back({newLine});
        return;
    }
    if (auto keyLine = findKeyLine(*sectionLine, key)) {
        lines_[*keyLine].text = newLine;
        return;
    }
    // Insert after the section's last non-blank line so blank separators stay below.
    size_t insertAt = sectionEnd(*sectionLine);
    // For example, with lines "[A]", "a=1", "", "[B]", sectionEnd is 3 and the blank at 2 moves
    // insertAt to 2, so the key lands after "a=1".
    while (insertAt > *sectionLine + 1 && trim(lines_[insertAt - 1].text).empty())
        --insertAt;
    lines_.insert(lines_.begin() + long(insertAt), Line{newLine});
}

void ProfileFile::removeKey(const std::string& section, const std::string& key) {
    auto sectionLine = findSectionLine(section);
    if (!sectionLine) return;
    // Only the first matching key is removed.
    if (auto keyLine = findKeyLine(*sectionLine, key))
        lines_.erase(lines_.begin() + long(*keyLine));
}

std::string ProfileFile::bytes() const {
    std::string text;
    // Every line gets the line end, the last included, so a file lacking a final line end gains
    // one.
    for (const auto& line : lines_)
        text += line.text + lineEnd_;
    std::string encoded;
    switch (encoding_) {
        case Encoding::Utf16Le:
            encoded = "\xFF\xFE" + utf8ToUtf16le(text);
            break;
        case Encoding::Utf8Bom:
            encoded = "\xEF\xBB\xBF" + text;
            break;
        case Encoding::Latin1:
            encoded = utf8ToLatin1(text);
            break;
        case Encoding::Utf8:
            encoded = std::move(text);
            break;
    }
    return encoded;
}

bool ProfileFile::save(const std::string& path) const {
    return writeFileAtomically(path, bytes());
}

std::string ProfileFile::readString(const std::string& path, const std::string& section,
                                    const std::string& key, const std::string& defaultValue,
                                    size_t maxChars) {
    return load(path).getString(section, key, defaultValue, maxChars);
}

int ProfileFile::readInt(const std::string& path, const std::string& section,
                         const std::string& key, int defaultValue) {
    return load(path).getInt(section, key, defaultValue);
}

bool ProfileFile::writeString(const std::string& path, const std::string& section,
                              const std::string& key, const std::string& value) {
    // A missing file gives an empty profile, so this creates a new file in UTF-8 with CRLF line
    // ends.
    ProfileFile profile = load(path);
    // A file that exists but cannot be read is never replaced by a rebuilt one.
    if (!profile.readProblem().empty()) return false;
    profile.setString(section, key, value);
    return profile.save(path);
}

bool ProfileFile::writeInt(const std::string& path, const std::string& section,
                           const std::string& key, int value) {
    return writeString(path, section, key, std::to_string(value));
}

bool writeFileAtomically(const std::string& path, const std::string& bytes) {
    std::string folder = parentFolderOf(path);
    if (folder.empty()) folder = ".";
    // The temporary sits beside the file so that rename replaces it in one step on the same file
    // system.
    std::string temporary = path + ".XXXXXX";
    // mkstemp creates the file as 0600; the next lines copy the old file's permission bits, or use
    // 0644 for a new file.
    int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    else
        ::fchmod(fd, 0644);
    bool ok = true;
    // Loops over short writes and retries on EINTR; a write of 0 bytes counts as failure.
    for (size_t written = 0; ok && written < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) written += size_t(n);
    }
    // Syncing before rename keeps the name from ever pointing at contents not yet on disk, and a
    // failed close also fails the save.
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(temporary.c_str(), path.c_str()) == 0;
    // On failure the temporary is removed and the old file is left untouched.
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // Syncing the folder makes the rename itself durable; a failure here is ignored because the
    // file is already in place.
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

}  // namespace dl

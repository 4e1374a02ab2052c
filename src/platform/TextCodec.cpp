/*
 * Converts text between UTF-8, Latin-1 and UTF-16LE, and counts or cuts UTF-8 by code point. Every
 * UTF-8 read goes through decodeUtf8, which rejects overlong forms, surrogates and values above
 * U+10FFFF. Callers differ on a rejected byte: isValidUtf8 fails, utf8ToLatin1 writes '?',
 * utf8ToUtf16le takes it as Latin-1, and the length and prefix functions step over it as one code
 * point. All UTF-8 output is built by appendUtf8, and the case helpers fold only ASCII letters.
 */
#include "platform/TextCodec.h"

#include <algorithm>
#include <cstdint>

namespace dl {
namespace {

// Chooses 1 to 4 bytes by magnitude; U+00E9 becomes 0xC3 0xA9. The callers here pass at most
// U+10FFFF, which fits the four-byte form.
void appendUtf8(std::string& out, uint32_t codePoint) {
    if (codePoint < 0x80) {
        out += char(codePoint);
    } else if (codePoint < 0x800) {
        out += char(0xC0 | (codePoint >> 6));
        out += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += char(0xE0 | (codePoint >> 12));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    } else {
        out += char(0xF0 | (codePoint >> 18));
        out += char(0x80 | ((codePoint >> 12) & 0x3F));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
}

// Decodes one code point at pos; returns its length, or 0 when the bytes are malformed.
size_t decodeUtf8(std::string_view text, size_t pos, uint32_t& codePoint) {
    auto byte = [&](size_t i) { return uint8_t(text[i]); };
    uint8_t lead = byte(pos);
    // The lead byte's top bits give the length: 110xxxxx two, 1110xxxx three, 11110xxx four; a
    // continuation byte (10xxxxxx) or 0xF8 and above gives 0.
    size_t length = lead < 0x80         ? 1
                    : (lead >> 5) == 6  ? 2
                    : (lead >> 4) == 14 ? 3
                    : (lead >> 3) == 30 ? 4
                                        : 0;
    if (length == 0 || pos + length > text.size()) return 0;
    if (length == 1) {
        codePoint = lead;
        return 1;
    }
    // 0x7F >> length keeps the lead byte's payload bits: 5 for two bytes, 4 for three, 3 for four.
    codePoint = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        // Each following byte must have the form 10xxxxxx and adds six bits.
        if ((byte(pos + i) & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (byte(pos + i) & 0x3F);
    }
    // The per-length minimum rejects overlong forms; 0xC0 0x80 decodes to 0, which is below 0x80.
    static constexpr uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < kMinimum[length] || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
    uint32_t codePoint = 0;
    for (size_t pos = 0; pos < bytes.size();) {
        size_t length = decodeUtf8(bytes, pos, codePoint);
        if (length == 0) return false;
        pos += length;
    }
    return true;
}

std::string latin1ToUtf8(std::string_view bytes) {
    std::string out;
    // Each Latin-1 byte maps to one or two UTF-8 bytes, so the input size is the least the output
    // needs.
    out.reserve(bytes.size());
    for (unsigned char c : bytes)
        appendUtf8(out, c);
    return out;
}

std::string utf8ToLatin1(std::string_view text) {
    std::string out;
    uint32_t codePoint = 0;
    for (size_t pos = 0; pos < text.size();) {
        size_t length = decodeUtf8(text, pos, codePoint);
        if (length == 0) {
            out += '?';
            // Only the first bad byte is replaced and skipped, so decoding picks up again at the
            // next byte.
            ++pos;
            continue;
        }
        out += codePoint <= 0xFF ? char(codePoint) : '?';
        pos += length;
    }
    return out;
}

std::string utf16leToUtf8(std::string_view bytes) {
    std::string out;
    // An odd trailing byte cannot form a unit and is ignored.
    size_t units = bytes.size() / 2;
    auto unit = [&](size_t i) {
        return uint16_t(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8));
    };
    for (size_t i = 0; i < units; ++i) {
        uint32_t value = unit(i);
        // A high surrogate followed by a low one joins into one code point: 0xD83D 0xDE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (value >= 0xD800 && value <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 &&
            unit(i + 1) <= 0xDFFF) {
            value = 0x10000 + ((value - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (value >= 0xD800 && value <= 0xDFFF) {
            value = 0xFFFD;
        }
        appendUtf8(out, value);
    }
    return out;
}

std::string utf8ToUtf16le(std::string_view text) {
    std::string out;
    auto put = [&](uint32_t unit) {
        out += char(unit & 0xFF);
        out += char(unit >> 8);
    };
    uint32_t codePoint = 0;
    for (size_t pos = 0; pos < text.size();) {
        size_t length = decodeUtf8(text, pos, codePoint);
        if (length == 0) {
            codePoint = uint8_t(text[pos]);  // a stray byte is taken as Latin-1
            length = 1;
        }
        // A code point above U+FFFF becomes a surrogate pair: U+1F600 minus 0x10000 is 0xF600,
        // giving 0xD83D and then 0xDE00.
        if (codePoint >= 0x10000) {
            codePoint -= 0x10000;
            put(0xD800 + (codePoint >> 10));
            put(0xDC00 + (codePoint & 0x3FF));
        } else {
            put(codePoint);
        }
        pos += length;
    }
    return out;
}

size_t utf8Length(std::string_view text) {
    size_t count = 0;
    uint32_t codePoint = 0;
    for (size_t pos = 0; pos < text.size(); ++count) {
        size_t length = decodeUtf8(text, pos, codePoint);
        // A malformed byte advances by one and still counts as one code point.
        pos += length ? length : 1;
    }
    return count;
}

std::string utf8Prefix(std::string_view text, size_t maxChars) {
    uint32_t codePoint = 0;
    size_t pos = 0;
    for (size_t count = 0; pos < text.size() && count < maxChars; ++count) {
        size_t length = decodeUtf8(text, pos, codePoint);
        pos += length ? length : 1;
    }
    // For well-formed text pos ends on a character boundary, so the prefix never splits a
    // character; maxChars 0 gives an empty string.
    return std::string(text.substr(0, pos));
}

std::string toLowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    // ASCII folding keeps lengths, so unequal sizes can be rejected without folding.
    return a.size() == b.size() && toLowerAscii(a) == toLowerAscii(b);
}

// An empty needle is found in any haystack, so the result is then true.
bool containsIgnoreCase(std::string_view haystack, std::string_view needle) {
    return toLowerAscii(haystack).find(toLowerAscii(needle)) != std::string::npos;
}

}  // namespace dl

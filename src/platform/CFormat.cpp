/*
 * Formats with printf rules while the calling thread is switched to one C locale, created once,
 * and then restores the thread's previous locale, so decimal points never follow the process
 * locale.
 */
#include "platform/CFormat.h"

#include <locale.h>
#include <clocale>
#include <cstdio>

namespace dl {

namespace {

locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

}  // namespace

ThreadCLocale::ThreadCLocale() : previous_(uselocale(cLocale())) {}

ThreadCLocale::~ThreadCLocale() {
    uselocale(static_cast<locale_t>(previous_));
}

std::string vformatC(const char* pattern, va_list arguments) {
    ThreadCLocale cNumbers;
    char small[256];
    va_list copy;
    // The first vsnprintf consumes arguments; the copy serves a second pass when the text needs
    // 256 bytes or more. A negative length yields an empty string.
    va_copy(copy, arguments);
    int length = std::vsnprintf(small, sizeof small, pattern, arguments);
    std::string out;
    if (length >= 0 && size_t(length) < sizeof small) {
        out.assign(small, size_t(length));
    } else if (length >= 0) {
        out.resize(size_t(length));
        std::vsnprintf(out.data(), out.size() + 1, pattern, copy);
    }
    va_end(copy);
    return out;
}

std::string formatC(const char* pattern, ...) {
    va_list arguments;
    va_start(arguments, pattern);
    std::string out = vformatC(pattern, arguments);
    va_end(arguments);
    return out;
}

}  // namespace dl

/*
 * Reads a date pattern from a strftime format by noting its day, month and year conversions in
 * order; localeDatePattern feeds it the D_FMT string of the environment's LC_TIME locale.
 */
#include "platform/LocaleDate.h"

#include <langinfo.h>
#include <locale.h>

namespace dl {

LocaleDatePattern datePatternOf(const std::string& strftimeFormat) {
    std::string format = strftimeFormat;
    if (format == "%D") format = "%m/%d/%y";
    if (format == "%F") format = "%Y-%m-%d";
    LocaleDatePattern pattern;
    std::string order;
    char separator = 0;
    // Stopping one short of the end ignores a trailing lone '%'. With "%d.%m.%Y", order becomes
    // "DMY" and the '.' after %d is the separator.
    for (size_t i = 0; i + 1 < format.size(); ++i) {
        if (format[i] != '%') continue;
        size_t field = i + 1;
        if (format[field] == 'E' || format[field] == 'O') ++field;  // modified conversions
        if (field >= format.size()) break;
        switch (format[field]) {
            case 'd':
            case 'e':
                order += 'D';
                break;
            case 'm':
                order += 'M';
                break;
            case 'y':
            case 'Y':
                order += 'Y';
                break;
            default:
                break;
        }
        // The first character after a field, when it is plain ASCII (not a multi-byte sign
        // such as the year mark of a Japanese date).
        const unsigned char next = field + 1 < format.size() ? format[field + 1] : 0;
        // Only the first such character counts, so "%d.%m/%Y" gives '.'.
        if (next && next != '%' && next < 0x80 && !separator) separator = char(next);
        i = field;
    }
    // Repeated or missing fields fail here: "%d/%d/%Y" gives "DDY", which has no M, so the default
    // pattern is returned.
    if (order.size() != 3 || order.find('Y') == std::string::npos ||
        order.find('M') == std::string::npos || order.find('D') == std::string::npos)
        return pattern;
    pattern.order = order;
    pattern.separator = separator ? separator : '.';
    return pattern;
}

LocaleDatePattern localeDatePattern() {
    locale_t locale = newlocale(LC_TIME_MASK, "", locale_t(nullptr));
    if (!locale) locale = newlocale(LC_TIME_MASK, "C", locale_t(nullptr));
    if (!locale) return datePatternOf("%D");
    // The string from nl_langinfo_l belongs to the locale, so it becomes a std::string before
    // freelocale.
    LocaleDatePattern pattern = datePatternOf(nl_langinfo_l(D_FMT, locale));
    freelocale(locale);
    return pattern;
}

}  // namespace dl

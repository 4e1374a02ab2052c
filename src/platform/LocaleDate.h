#pragma once
// The order and separator of a short date in the desktop's locale (LC_ALL, LC_TIME, LANG),
// read from the C library's locale data.

#include <string>

namespace dl {

struct LocaleDatePattern {
    std::string order = "YMD";  // the letters Y, M and D in the order the locale writes them
    char separator = '.';
};

// The pattern of the locale the environment names; the C locale's ("MDY" with '/') when the
// environment names none or one that is not installed.
LocaleDatePattern localeDatePattern();

// The pattern of a strftime date format such as "%d.%m.%Y" or "%m/%d/%y"; "%D" and "%F"
// are understood; a format without all three fields gives the default pattern.
LocaleDatePattern datePatternOf(const std::string& strftimeFormat);

}  // namespace dl

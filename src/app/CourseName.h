#pragma once
// The eight course names of a heading ("N", "NE", ...), shown by the log panes and printed on
// the GPS information page.

#include <string>
#include <utility>

namespace dl {

class LanguageTable;

// The course name key and default ("CourseN"/"N" ...) of a heading in degrees: eight 45°
// sectors centred on the directions, the lower bound included.
std::pair<const char*, const char*> courseKeyOf(double headingDeg);
std::string CourseName(double headingDeg, const LanguageTable& texts);

}  // namespace dl

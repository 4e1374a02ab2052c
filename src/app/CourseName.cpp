/*
 * Turns a heading into one of eight compass sectors and looks up that sector's name in the GUI
 * section of the language table.
 */
#include "app/CourseName.h"

#include <cmath>

#include "app/LanguageTable.h"

namespace dl {

std::pair<const char*, const char*> courseKeyOf(double headingDeg) {
    static const std::pair<const char*, const char*> kCourses[] = {
        {"CourseN", "N"}, {"CourseNE", "NE"}, {"CourseE", "E"}, {"CourseSE", "SE"},
        {"CourseS", "S"}, {"CourseSW", "SW"}, {"CourseW", "W"}, {"CourseNW", "NW"}};
    // fmod keeps the sign, so -10 stays -10 and the next line makes it 350.
    double heading = std::fmod(headingDeg, 360.0);
    if (heading < 0) heading += 360.0;
    // Adding 22.5 centres each sector on its direction. For example, 350 gives floor(372.5/45) =
    // 8, and % 8 wraps that to N. 22.5 gives exactly 1, which is NE.
    int sector = static_cast<int>(std::floor((heading + 22.5) / 45.0)) % 8;
    return kCourses[sector];
}

std::string CourseName(double headingDeg, const LanguageTable& texts) {
    auto [key, text] = courseKeyOf(headingDeg);
    return texts.text("GUI", key, text);
}

}  // namespace dl

#pragma once
// A comment segment (COM) added to a JPEG still, after its APPn and comment segments (so it
// sits beside the recorder's frame header the still carries) and before the picture.

#include <string>

namespace dl {

// The JPEG with the comment added; unchanged when it is not a JPEG or the text does not fit
// in one segment.
std::string withJpegComment(const std::string& jpeg, const std::string& text);

// Adds the comment to a written still in place (written beside it and renamed); false when
// the file cannot be read or written.
bool addJpegComment(const std::string& path, const std::string& text);

}  // namespace dl

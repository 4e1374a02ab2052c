#pragma once
// Copying a file so that the target name only ever holds a complete copy: the bytes go to
// a temporary file beside the target, are synced, and the temporary file is renamed.

#include <string>

namespace dl {

// Copies the regular file source to target (replacing it); false when anything fails, and
// then no file is left under a temporary name and an old target is untouched.
bool copyFileAtomically(const std::string& source, const std::string& target);

}  // namespace dl

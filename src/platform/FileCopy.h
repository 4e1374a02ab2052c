#pragma once
// Copying a file so that the target name only ever holds a complete copy: the bytes go to
// a temporary file beside the target, are synced, and the temporary file is renamed.

#include <optional>
#include <string>

namespace dl {

// Moves a finished file into place for good: its bytes are synced to the medium, it is
// renamed over target, and the folder is synced so that the new name survives a stick
// pulled right after. 0, or the errno of the step that failed (the file keeps its name).
int renameDurably(const std::string& finished, const std::string& target);

// The SHA-256 of a file as the medium holds it, not as the page cache remembers it: read
// with O_DIRECT, or after its cached pages were dropped where direct reading is not
// supported. A fake or failing stick shows here what it really kept. nullopt, with the
// system's reason, when the file cannot be read.
std::optional<std::string> sha256OnMedium(const std::string& path, std::string& problem);

// Copies the regular file source to target (replacing it); false when anything fails, and
// then no file is left under a temporary name and an old target is untouched.
bool copyFileAtomically(const std::string& source, const std::string& target);

// A copy whose bytes are proven: written beside its target under a temporary name, its
// SHA-256 computed while the source is read, synced, and the copy read back from the medium
// (sha256OnMedium) and hashed again. Only
// commit puts it in the target's place, so copies that belong together (an index and its
// data file) are committed together or not at all.
class VerifiedCopy {
  public:
    VerifiedCopy() = default;
    ~VerifiedCopy() { discard(); }
    VerifiedCopy(const VerifiedCopy&) = delete;
    VerifiedCopy& operator=(const VerifiedCopy&) = delete;

    // False when reading, writing or the check failed (see failedPath and reason); no
    // temporary file is left then.
    bool copy(const std::string& source, const std::string& target);
    // Renames the checked copy over the target.
    bool commit();
    // Removes the temporary file of a copy not committed.
    void discard();

    const std::string& target() const { return target_; }
    const std::string& sha256() const { return sha256_; }
    // The file that failed (the source or the target) and the system's reason.
    const std::string& failedPath() const { return failedPath_; }
    const std::string& reason() const { return reason_; }

  private:
    bool fail(const std::string& path, const std::string& reason);

    std::string target_;
    std::string temporary_;
    std::string sha256_;
    std::string failedPath_;
    std::string reason_;
};

}  // namespace dl

#pragma once
// What the desktop opens a kind of file with: the default application that xdg-mime
// reports for a MIME type. Opening a document through the desktop (xdg-open) succeeds
// silently even when nothing handles its type, so the viewer asks first.

#include <optional>
#include <string>

namespace dl {

// The desktop entry ("org.kde.marble.desktop") of the default application for mimeType;
// nullopt when there is none, or when xdg-mime is not installed.
std::optional<std::string> defaultApplicationFor(const std::string& mimeType);

}  // namespace dl

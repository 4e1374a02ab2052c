#pragma once
// Reading a few bytes of a card file without ever blocking: the card is untrusted and a
// FIFO or device node in its place must not hang the viewer.

#include <cstdio>
#include <optional>
#include <string>

namespace dl {

struct FileProbe {
    bool opened = false;  // a regular file that could be opened for reading
    long long sizeBytes = 0;
    bool byteRead = false;  // one byte could be read from its start (when asked for)
};

// Opens path without blocking; anything but a regular file counts as not opened.
FileProbe probeFile(const std::string& path, bool readOneByte);

// Up to maxBytes from the start of a regular file; nullopt when it cannot be opened or read.
std::optional<std::string> readFilePrefix(const std::string& path, size_t maxBytes);

// Opens a regular file for binary reading without blocking on anything else (a FIFO or
// device in a file's place gives null). The stream blocks normally once open.
std::FILE* openRegularFile(const std::string& path);

// Deletes a file (not a folder); false when it could not be deleted.
bool deleteFile(const std::string& path);

}  // namespace dl

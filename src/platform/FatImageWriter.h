#pragma once
// A FAT file system written onto a device the program holds open but could not open by
// name (the desktop's disk service hands it over after authorisation): mkfs.fat makes it
// in a sparse scratch file of the device's size, and the parts it wrote are copied onto
// the device at the same places. The device ends as mkfs.fat on the device would leave it.

#include <cstdint>
#include <string>

#include "platform/FatTools.h"

namespace dl {

struct OpenDeviceFormat {
    int fd = -1;               // open for reading and writing
    uint64_t offsetBytes = 0;  // where the volume starts on its disk (hidden sectors)
    FatFormatRequest request;  // target is ignored; the sector size is taken from fd
};

// "" on success, else why it failed.
std::string writeFatFileSystem(const OpenDeviceFormat& format);

// The size in bytes and the logical sector size of an open device or file.
uint64_t openDeviceBytes(int fd);
int openDeviceSectorBytes(int fd, int fallback);

}  // namespace dl

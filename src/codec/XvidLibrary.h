#pragma once
// libxvidcore loaded at run time and reached only through its three entry points.

#include <string>

#include "platform/SharedLibrary.h"

namespace dl {

inline constexpr const char* kXvidLibraryName = "libxvidcore.so.4";
// Version of the library's parameter structures that we fill in (API 1.2.1).
inline constexpr int kXvidStructVersion = 0x10201;

class XvidLibrary {
  public:
    using EntryPoint = int (*)(void* handle, int operation, void* param1, void* param2);

    // Loads the library and resolves xvid_global, xvid_decore and xvid_encore, tracing the
    // first that fails; then initialises the library, once per process (decoders on other
    // threads go on undisturbed). True when all of that succeeded.
    bool load(const std::string& libraryName);
    void unload();
    bool isLoaded() const { return global_ && decore_ && encore_; }

    int decore(void* handle, int operation, void* param1, void* param2) const {
        return decore_(handle, operation, param1, param2);
    }
    int encore(void* handle, int operation, void* param1, void* param2) const {
        return encore_(handle, operation, param1, param2);
    }

  private:
    SharedLibrary library_;
    EntryPoint global_ = nullptr;
    EntryPoint decore_ = nullptr;
    EntryPoint encore_ = nullptr;
};

}  // namespace dl

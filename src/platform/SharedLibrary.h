#pragma once
// A shared library loaded at run time, with look-up of its entry points.

#include <string>

namespace dl {

class SharedLibrary {
  public:
    SharedLibrary() = default;
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Loads the library by file name (searched as the system loader does); false when it
    // cannot be loaded. An earlier library is unloaded first.
    bool load(const std::string& name);
    void unload();
    bool isLoaded() const { return handle_ != nullptr; }

    // The address of an exported symbol, or null when it is missing.
    void* symbol(const char* name) const;

  private:
    void* handle_ = nullptr;
};

}  // namespace dl

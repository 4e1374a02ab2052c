/*
 * Wraps one dlopen handle: load replaces any earlier library, the destructor unloads it, and
 * symbol asks dlsym only while a library is loaded.
 */
#include "platform/SharedLibrary.h"

#include <dlfcn.h>

namespace dl {

SharedLibrary::~SharedLibrary() {
    unload();
}

bool SharedLibrary::load(const std::string& name) {
    unload();
    handle_ = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle_ != nullptr;
}

void SharedLibrary::unload() {
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
}

void* SharedLibrary::symbol(const char* name) const {
    return handle_ ? dlsym(handle_, name) : nullptr;
}

}  // namespace dl

#include "codec/XvidLibrary.h"

#include <xvid.h>

#include "platform/Trace.h"

namespace dl {
namespace {

XvidLibrary::EntryPoint resolve(const SharedLibrary& library, const char* name,
                                const char* failureText) {
    auto entry = reinterpret_cast<XvidLibrary::EntryPoint>(library.symbol(name));
    if (!entry) DL_TRACE("%s", failureText);
    return entry;
}

}  // namespace

bool XvidLibrary::load(const std::string& libraryName) {
    if (isLoaded()) return true;
    if (!library_.load(libraryName)) {
        DL_TRACE("xvidcore.dll not loaded");
        DL_TRACE("cannot load %s", libraryName.c_str());
        return false;
    }
    global_ = resolve(library_, "xvid_global", "xvid_global_func error");
    decore_ = global_ ? resolve(library_, "xvid_decore", "xvid_decore_func error") : nullptr;
    encore_ = decore_ ? resolve(library_, "xvid_encore", "xvid_encore_func error") : nullptr;
    if (!isLoaded()) {
        unload();
        return false;
    }
    xvid_gbl_init_t init{};
    init.version = kXvidStructVersion;
    global_(nullptr, XVID_GBL_INIT, &init, nullptr);
    return true;
}

void XvidLibrary::unload() {
    global_ = decore_ = encore_ = nullptr;
    library_.unload();
}

}  // namespace dl

#include "codec/XvidLibrary.h"

#include <xvid.h>

#include <map>
#include <mutex>

#include "platform/Trace.h"

namespace dl {
namespace {

XvidLibrary::EntryPoint resolve(const SharedLibrary& library, const char* name,
                                const char* failureText) {
    auto entry = reinterpret_cast<XvidLibrary::EntryPoint>(library.symbol(name));
    if (!entry) DL_TRACE("%s", failureText);
    return entry;
}

// XVID_GBL_INIT sets up the library's global function tables and VLC tables anew: a
// decoder running on another thread meanwhile decodes with half-set tables, and its
// pictures differ from run to run. So the library is initialised once per process, under
// a lock, and kept loaded from then on (its tables would go with it).
void initialiseOnce(const std::string& libraryName, XvidLibrary::EntryPoint global) {
    static std::mutex mutex;
    static std::map<std::string, SharedLibrary> kept;
    std::lock_guard lock(mutex);
    if (kept.count(libraryName)) return;
    kept[libraryName].load(libraryName);
    xvid_gbl_init_t init{};
    init.version = kXvidStructVersion;
    global(nullptr, XVID_GBL_INIT, &init, nullptr);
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
    initialiseOnce(libraryName, global_);
    return true;
}

void XvidLibrary::unload() {
    global_ = decore_ = encore_ = nullptr;
    library_.unload();
}

}  // namespace dl

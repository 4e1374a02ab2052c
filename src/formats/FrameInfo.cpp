#include "formats/FrameInfo.h"

namespace dl {

const char* loadPathName(LoadPath path) {
    switch (path) {
        case LoadPath::Index:
            return "index";
        case LoadPath::Recovery:
            return "recovery";
        case LoadPath::DataScan:
            return "scan";
        case LoadPath::None:
            break;
    }
    return "none";
}

}  // namespace dl

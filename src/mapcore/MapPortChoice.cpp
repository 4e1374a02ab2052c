/*
 * Picks the map server's port by probing upwards from startPort while ports are in use.
 */
#include "mapcore/MapPortChoice.h"

#include "mapcore/MapReplyBuilder.h"
#include "platform/Trace.h"

namespace dl {

int ChooseMapPort(int startPort, const std::function<PortProbeResult(int port)>& probe) {
    int port = startPort;
    for (int attempt = 0; attempt < kMapPortCount; ++attempt) {
        if (probe(port) != PortProbeResult::InUse) break;
        ++port;
    }
    DL_TRACE("Port : %d", port);
    // The trace shows the unwrapped value; e.g. ten busy ports from 9865 end at 9875, which
    // becomes 9865.
    if (port >= kFirstMapPort + kMapPortCount) port = kFirstMapPort;
    return port;
}

}  // namespace dl

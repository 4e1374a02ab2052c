#pragma once
// The choice of the local map server's port among 9865..9874.

#include <functional>

namespace dl {

enum class PortProbeResult { Free, InUse, OtherError };

// Probes from startPort upwards, at most ten ports, moving on only while a port is in use;
// any other outcome ends the probing. When the probing ran past the last port (all ten in
// use) the first port is used anyway. Writes the trace line "Port : %d".
int ChooseMapPort(int startPort, const std::function<PortProbeResult(int port)>& probe);

}  // namespace dl

#pragma once
// Requests to the local map server as the viewer's own page sends them: with the Host that
// names the server and, for commands, the run's secret, which a test reads from the
// served page as the page's script does.

#include <string>
#include <string_view>

#include "mapcore/MapReplyBuilder.h"

namespace dl::test {

// request with "Host: 127.0.0.1:port" and, when secret is not empty, the secret's header
// added after its request line (a request without a complete request line is unchanged).
inline std::string fromOwnPage(std::string_view request, int port, std::string_view secret = {}) {
    const size_t start = request.find_first_not_of('\n');
    if (start == std::string_view::npos) return std::string(request);
    const size_t end = request.find('\n', start);
    if (end == std::string_view::npos) return std::string(request);
    std::string fields = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    if (!secret.empty())
        fields += std::string(kBridgeSecretHeader) + ": " + std::string(secret) + "\r\n";
    return std::string(request.substr(0, end + 1)) + fields + std::string(request.substr(end + 1));
}

// The secret written into a served page; empty when the page holds none.
inline std::string secretOfPage(std::string_view page) {
    const size_t marker = page.find(kBridgeSecretMarker);
    if (marker == std::string_view::npos) return {};
    const size_t start = marker + kBridgeSecretMarker.size();
    if (start + kBridgeSecretLength > page.size()) return {};
    return std::string(page.substr(start, kBridgeSecretLength));
}

}  // namespace dl::test

#pragma once
#include <string>
#include <vector>

namespace net {

// Certificate authorities trusted besides the system's. Peer and host
// verification stay on whatever is added here.
class TrustStore {
public:
    // A PEM file of one or more CA certificates, used by connections opened later.
    static void addCaFile(const std::string& _path);
    static std::vector<std::string> caFiles();
};

} // namespace net

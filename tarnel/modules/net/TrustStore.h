#pragma once
#include <string>

namespace net {

// Certificate authorities trusted besides the system's. Peer and host
// verification stay on whatever is added here. The system's authorities and the
// added ones are read once into one store that every connection shares: reading
// the system's bundle takes longer than a loopback request.
class TrustStore {
public:
    // A PEM file of one or more CA certificates, used by connections opened later.
    static void addCaFile(const std::string& _path);

    // Makes _sslContext (an OpenSSL SSL_CTX being set up for a connection) check
    // peers against the shared store, read on first use from the system's CA file
    // and folder and the added files. False, with the context untouched, when the
    // system's CA file cannot be read: that connection is refused.
    static bool install(void* _sslContext);
};

} // namespace net

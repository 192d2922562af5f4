#pragma once
#include <httplib.h>

#include <string>

namespace backend {

// Binds the server as bind_to_port does (port 0: any free port), ready for a
// busy machine. The server library listens with room for only five connections
// not yet accepted, and closes a connection whose request (or TLS handshake)
// has not arrived within five seconds; a client starved of CPU, or still loading
// its trusted certificates, meets either as a reset connection. So the queue
// gets the system's limit and reads and writes a minute. The port, or -1 when it
// cannot bind.
int bindPatiently(httplib::Server& _server, const std::string& _host, int _port);

} // namespace backend

#pragma once
#include <httplib.h>

#include <string>

namespace backend {

// The server library listens with room for only five connections not yet
// accepted; on a busy machine the clients beyond that are reset. Binds the
// server as bind_to_port does (port 0: any free port) and lengthens that queue
// to the system's limit. The port, or -1 when it cannot bind.
int bindWithLongListenQueue(httplib::Server& _server, const std::string& _host, int _port);

} // namespace backend

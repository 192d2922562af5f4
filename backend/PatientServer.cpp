#include "backend/PatientServer.h"

#include <sys/socket.h>

namespace backend {

namespace {

constexpr time_t kPatientSeconds = 60;

} // namespace

int bindPatiently(httplib::Server& _server, const std::string& _host, int _port)
{
    _server.set_read_timeout(kPatientSeconds, 0);
    _server.set_write_timeout(kPatientSeconds, 0);
    // The library's socket options are the one place it shows us the socket.
    socket_t bound = INVALID_SOCKET;
    _server.set_socket_options([&bound](socket_t _socket) {
        httplib::default_socket_options(_socket);
        bound = _socket;
    });
    const int port = _port == 0 ? _server.bind_to_any_port(_host) : (_server.bind_to_port(_host, _port) ? _port : -1);
    _server.set_socket_options(httplib::default_socket_options);
    // Listening again on a listening socket only changes its queue; should it
    // fail, the short queue still serves.
    if (port > 0 && bound != INVALID_SOCKET)
        ::listen(bound, SOMAXCONN);
    return port;
}

} // namespace backend

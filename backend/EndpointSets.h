#pragma once

namespace backend {

class Endpoints;

// Each service of the backend adds its routes through one of these; a new
// service adds a file with its function, a line here and a call in
// LocalBackend::registerEndpoints.

// "/_control/...": fault scripts, request counts, settings, players.
void addControlEndpoints(Endpoints& _endpoints);
// "/echo/...": answers with what it received.
void addEchoEndpoints(Endpoints& _endpoints);
// "/session/1/apps/<app>/...": the server time and the token road (register, refresh).
void addSessionEndpoints(Endpoints& _endpoints);

} // namespace backend

#pragma once
#include "backend/FaultScripts.h"
#include "backend/Limits.h"

#include <httplib.h>
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace backend {

class LocalBackend;

// The header a request carries the player's access token in.
inline constexpr const char* kAccessTokenHeader = "Zumel-Access-Token";
// The most a route reads of a request body unless it asks for more: counted as sent
// and again once a "Content-Encoding" is undone, so a small compressed body cannot
// grow past it.
inline constexpr std::size_t kBodyLimit = limits::kBodyBytes;

// The value as JSON text on one line.
std::string compactJson(const Json::Value& _value);
// The JSON value of the text; nothing when it is not JSON (the reader's messages in _errors).
std::optional<Json::Value> parseJson(const std::string& _text, std::string* _errors = nullptr);

// One request being answered by an endpoint.
struct Exchange {
    const httplib::Request& request;
    httplib::Response& response;
    LocalBackend& backend;
    // A fault script asks the endpoint to send a signature that does not match.
    bool badSignature = false;
    // The player whose valid access token ("Zumel-Access-Token") the request carried.
    std::optional<int64_t> player;
    // The fault script taken for this request when it lets the endpoint answer.
    std::optional<Fault> fault;

    void reply(int _status, const Json::Value& _body);
    void replyError(int _status, const std::string& _message);
    // The body as a JSON object; answers 400 and gives nothing when it is not one.
    std::optional<Json::Value> jsonBody();
    // The member of _root at the dotted _path ("request.variables.app"), null when one on the
    // way is absent; null after answering 400 naming it when one on the way is not an object.
    const Json::Value* memberAt(const Json::Value& _root, const std::string& _path);
};

using Handler = std::function<void(Exchange&)>;

// What a route runs: any handler, or one made by forPlayer.
struct Route {
    template <typename Function>
        requires std::is_invocable_v<Function&, Exchange&>
    Route(Function _handler) : handler(std::move(_handler))
    {
    }

    Handler handler;
    // Without an access token the request is answered 401 before its body is read.
    bool needsPlayer = false;
};

// A route that runs for the player of the request's access token; a request
// without one is answered 401 and its body is not read.
Route forPlayer(std::function<void(Exchange&, int64_t _player)> _handler);

// The backend's routes. Every service endpoint added here is counted per path,
// honours the fault scripts of its path and checks the access token a request
// carries (an unknown or expired one is answered 401 before the endpoint runs).
// Control endpoints do none of this, and answer 403 when the backend runs without
// them. Patterns are httplib's regular expressions.
//
// A body is read only once the route runs, after those checks, and only up to the
// route's limit, before and after its encoding is undone: a larger one is answered
// 413. A body answered without being read (no player, a fault, no route) is
// discarded as it arrives, never decoded or kept; past a bound the connection
// closes instead.
class Endpoints {
public:
    Endpoints(httplib::Server& _server, LocalBackend& _backend, bool _controlRoutes);

    void get(const std::string& _pattern, Route _route);
    void post(const std::string& _pattern, Route _route, std::size_t _bodyLimit = kBodyLimit);
    void put(const std::string& _pattern, Route _route, std::size_t _bodyLimit = kBodyLimit);
    void del(const std::string& _pattern, Route _route, std::size_t _bodyLimit = kBodyLimit);
    // Every method of a service endpoint.
    void any(const std::string& _pattern, const Route& _route);

    void controlGet(const std::string& _pattern, Handler _handler);
    void controlPost(const std::string& _pattern, Handler _handler, std::size_t _bodyLimit = kBodyLimit);
    void controlPut(const std::string& _pattern, Handler _handler, std::size_t _bodyLimit = kBodyLimit);
    void controlDel(const std::string& _pattern, Handler _handler);

    // Answers 404 to bodies sent to paths no route took, without reading them;
    // added after every route, which it would hide.
    void refuseOtherBodies();

    // The backend the routes serve; its store is open while routes are added.
    LocalBackend& backend() { return m_backend; }

    // Requests that reached service endpoints at the path since the last reset.
    int64_t requestCount(const std::string& _path);
    // When the latest of them arrived (at most kKeptArrivals), oldest first, in milliseconds of
    // the backend's steady clock: tests time a client's pauses by when its requests came.
    std::vector<int64_t> requestArrivals(const std::string& _path);
    static constexpr std::size_t kKeptArrivals = 32;
    void resetRequestCounts();

private:
    using Reading = httplib::Server::HandlerWithContentReader;

    httplib::Server::Handler service(Route _route);
    Reading serviceReading(Route _route, std::size_t _bodyLimit);
    // Runs the route; _reader is null for a request without a body (GET, HEAD).
    void serve(const httplib::Request& _request, httplib::Response& _response, const Route& _route,
               const httplib::ContentReader* _reader, std::size_t _bodyLimit);
    httplib::Server::Handler control(Handler _handler);
    Reading controlReading(Handler _handler, std::size_t _bodyLimit);
    void runControl(const httplib::Request& _request, httplib::Response& _response, const Handler& _handler,
                    const httplib::ContentReader* _reader, std::size_t _bodyLimit);
    void count(const std::string& _path);

    httplib::Server& m_server;
    LocalBackend& m_backend;
    bool m_controlRoutes;
    std::mutex m_mutex;
    struct Arrivals {
        int64_t count = 0;
        std::deque<int64_t> latestMs;
    };
    std::map<std::string, Arrivals> m_counts;
};

} // namespace backend

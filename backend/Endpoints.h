#pragma once
#include "backend/FaultScripts.h"

#include <httplib.h>
#include <json/json.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace backend {

class LocalBackend;

// The header a request carries the player's access token in.
inline constexpr const char* kAccessTokenHeader = "Zumel-Access-Token";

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
};

using Handler = std::function<void(Exchange&)>;

// A handler that runs for the player of the request's access token and answers
// 401 itself when the request carried none.
Handler forPlayer(std::function<void(Exchange&, int64_t _player)> _handler);

// The backend's routes. Every service endpoint added here is counted per path,
// honours the fault scripts of its path and checks the access token a request
// carries (an unknown or expired one is answered 401 before the endpoint runs).
// Control endpoints do none of this. Patterns are httplib's regular expressions.
class Endpoints {
public:
    Endpoints(httplib::Server& _server, LocalBackend& _backend);

    void get(const std::string& _pattern, Handler _handler);
    void post(const std::string& _pattern, Handler _handler);
    void put(const std::string& _pattern, Handler _handler);
    void del(const std::string& _pattern, Handler _handler);
    // Every method of a service endpoint.
    void any(const std::string& _pattern, const Handler& _handler);

    void controlGet(const std::string& _pattern, Handler _handler);
    void controlPost(const std::string& _pattern, Handler _handler);
    void controlPut(const std::string& _pattern, Handler _handler);
    void controlDel(const std::string& _pattern, Handler _handler);

    // The backend the routes serve; its store is open while routes are added.
    LocalBackend& backend() { return m_backend; }

    // Requests that reached service endpoints at the path since the last reset.
    int64_t requestCount(const std::string& _path);
    void resetRequestCounts();

private:
    httplib::Server::Handler service(Handler _handler);
    httplib::Server::Handler control(Handler _handler);
    void count(const std::string& _path);

    httplib::Server& m_server;
    LocalBackend& m_backend;
    std::mutex m_mutex;
    std::map<std::string, int64_t> m_counts;
};

} // namespace backend

/*
 * Answers a request of any routed method with its own parts as JSON, so a client can compare what
 * it sent with what arrived.
 */
#include "backend/EndpointSets.h"
#include "backend/LocalBackend.h"

namespace backend {

void addEchoEndpoints(Endpoints& _endpoints)
{
    // What arrived, as JSON: {"method", "path", "query" (the raw query text),
    // "headers", "body"}.
    _endpoints.any("/echo/.*", [](Exchange& _exchange) {
        const httplib::Request& request = _exchange.request;
        Json::Value answer(Json::objectValue);
        answer["method"] = request.method;
        answer["path"] = request.path;
        // "/echo/a?x=1" gives "x=1"; no question mark and nothing after it both give "".
        const std::size_t question = request.target.find('?');
        answer["query"] = question == std::string::npos ? "" : request.target.substr(question + 1);
        answer["headers"] = Json::Value(Json::objectValue);
        // A header sent twice shows only its last value, as each assignment replaces the one
        // before.
        for (const auto& [name, value] : request.headers)
            answer["headers"][name] = value;
        answer["body"] = request.body;
        _exchange.reply(200, answer);
    });
}

} // namespace backend

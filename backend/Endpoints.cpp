#include "backend/Endpoints.h"

#include "backend/LocalBackend.h"

#include <chrono>
#include <exception>
#include <memory>

namespace backend {

std::string compactJson(const Json::Value& _value)
{
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, _value);
}

std::optional<Json::Value> parseJson(const std::string& _text, std::string* _errors)
{
    Json::Value parsed;
    std::string errors;
    const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    const bool read = reader->parse(_text.data(), _text.data() + _text.size(), &parsed, &errors);
    if (_errors != nullptr)
        *_errors = errors;
    return read ? std::optional<Json::Value>(std::move(parsed)) : std::nullopt;
}

Handler forPlayer(std::function<void(Exchange&, int64_t _player)> _handler)
{
    return [handler = std::move(_handler)](Exchange& _exchange) {
        if (!_exchange.player)
            _exchange.replyError(401, "no player");
        else
            handler(_exchange, *_exchange.player);
    };
}

void Exchange::reply(int _status, const Json::Value& _body)
{
    response.status = _status;
    response.set_content(compactJson(_body), "application/json");
}

void Exchange::replyError(int _status, const std::string& _message)
{
    Json::Value body(Json::objectValue);
    body["error"] = _message;
    reply(_status, body);
}

std::optional<Json::Value> Exchange::jsonBody()
{
    std::optional<Json::Value> parsed = parseJson(request.body);
    if (!parsed || !parsed->isObject()) {
        replyError(400, "the body is not a JSON object");
        return std::nullopt;
    }
    return parsed;
}

Endpoints::Endpoints(httplib::Server& _server, LocalBackend& _backend) : m_server(_server), m_backend(_backend) {}

void Endpoints::get(const std::string& _pattern, Handler _handler) { m_server.Get(_pattern, service(std::move(_handler))); }
void Endpoints::post(const std::string& _pattern, Handler _handler) { m_server.Post(_pattern, service(std::move(_handler))); }
void Endpoints::put(const std::string& _pattern, Handler _handler) { m_server.Put(_pattern, service(std::move(_handler))); }
void Endpoints::del(const std::string& _pattern, Handler _handler) { m_server.Delete(_pattern, service(std::move(_handler))); }

void Endpoints::any(const std::string& _pattern, const Handler& _handler)
{
    get(_pattern, _handler);
    post(_pattern, _handler);
    put(_pattern, _handler);
    del(_pattern, _handler);
}

void Endpoints::controlGet(const std::string& _pattern, Handler _handler) { m_server.Get(_pattern, control(std::move(_handler))); }
void Endpoints::controlPost(const std::string& _pattern, Handler _handler) { m_server.Post(_pattern, control(std::move(_handler))); }
void Endpoints::controlPut(const std::string& _pattern, Handler _handler) { m_server.Put(_pattern, control(std::move(_handler))); }
void Endpoints::controlDel(const std::string& _pattern, Handler _handler) { m_server.Delete(_pattern, control(std::move(_handler))); }

int64_t Endpoints::requestCount(const std::string& _path)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_counts.find(_path);
    return found == m_counts.end() ? 0 : found->second;
}

void Endpoints::resetRequestCounts()
{
    std::lock_guard lock(m_mutex);
    m_counts.clear();
}

void Endpoints::count(const std::string& _path)
{
    std::lock_guard lock(m_mutex);
    ++m_counts[_path];
}

httplib::Server::Handler Endpoints::service(Handler _handler)
{
    return [this, handler = std::move(_handler)](const httplib::Request& _request, httplib::Response& _response) {
        count(_request.path);
        Exchange exchange{_request, _response, m_backend, false, std::nullopt, std::nullopt};
        if (const std::optional<Fault> fault = m_backend.faults().take(_request.path, _request.method)) {
            if (fault->delayMs > 0 && m_backend.sleepUnlessStopped(std::chrono::milliseconds(fault->delayMs)))
                return;
            if (fault->drop) {
                // The head goes out with a length the body never reaches, then the connection closes.
                _response.set_content_provider(
                    1, "text/plain", [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
                return;
            }
            if (fault->status != 0 || fault->body) {
                _response.status = fault->status != 0 ? fault->status : 200;
                _response.set_content(fault->body.value_or(""), "application/json");
                return;
            }
            exchange.badSignature = fault->badSignature;
            exchange.fault = fault;
        }
        if (_request.has_header(kAccessTokenHeader)) {
            exchange.player = m_backend.tokens().playerForAccessToken(_request.get_header_value(kAccessTokenHeader));
            if (!exchange.player) {
                exchange.replyError(401, "the access token is unknown or has expired");
                return;
            }
        }
        try {
            handler(exchange);
        } catch (const std::exception& error) {
            exchange.replyError(500, error.what());
        }
    };
}

httplib::Server::Handler Endpoints::control(Handler _handler)
{
    return [this, handler = std::move(_handler)](const httplib::Request& _request, httplib::Response& _response) {
        Exchange exchange{_request, _response, m_backend, false, std::nullopt, std::nullopt};
        try {
            handler(exchange);
        } catch (const std::exception& error) {
            exchange.replyError(500, error.what());
        }
    };
}

} // namespace backend

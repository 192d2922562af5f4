#include "backend/Endpoints.h"

#include "backend/ConnectionServer.h"
#include "backend/LocalBackend.h"

#include <zlib.h>

#include <algorithm>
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
    bool read = false;
    try {
        read = reader->parse(_text.data(), _text.data() + _text.size(), &parsed, &errors);
    } catch (const Json::Exception&) {
        // Thrown past the reader's nesting limit: outside text, not a fault of ours.
        errors = "nested too deeply";
    }
    if (_errors != nullptr)
        *_errors = errors;
    return read ? std::optional<Json::Value>(std::move(parsed)) : std::nullopt;
}

Route forPlayer(std::function<void(Exchange&, int64_t _player)> _handler)
{
    // Endpoints::serve answers a request without a player before the handler runs.
    Route route([handler = std::move(_handler)](Exchange& _exchange) { handler(_exchange, *_exchange.player); });
    route.needsPlayer = true;
    return route;
}

namespace {

// A refused body is discarded up to this many bytes, so the client, still sending
// it, gets the answer; past it the connection closes.
constexpr std::size_t kDiscardLimit = 16u << 20;
constexpr std::size_t kInflateChunk = 64u << 10;

// The rest of the request stays unread, so its connection closes after the answer.
void closeAfterAnswer(const httplib::Request& _request)
{
    // The server decides on keeping the connection by the header of its own request
    // object, which only reaches handlers as const.
    const_cast<httplib::Request&>(_request).set_header("Connection", "close");
}

// The length the request announces, when it announces one that reads as a number.
std::optional<std::size_t> announcedLength(const httplib::Request& _request)
{
    const std::string text = _request.get_header_value("Content-Length");
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 18)
        return std::nullopt;
    return std::size_t(std::stoull(text));
}

// Takes the body from the connection as it was sent, keeping its first _keep bytes
// in _raw (_overKeep when there were more) and discarding the rest; true when the
// body ended before the discard limit. A body announced past the limit is not read.
// The server's own request loses its "Content-Encoding", which would have the reader
// undo it, unbounded, and its "Content-Type", which would have it split a multipart
// body into parts for a receiver no route gives.
bool takeRawBody(const httplib::Request& _request, const httplib::ContentReader& _reader, std::size_t _keep,
                 std::string& _raw, bool& _overKeep)
{
    const std::optional<std::size_t> announced = announcedLength(_request);
    _overKeep = announced && *announced > _keep;
    if (announced && *announced > std::max(_keep, kDiscardLimit))
        return false;
    const_cast<httplib::Request&>(_request).headers.erase("Content-Encoding");
    const_cast<httplib::Request&>(_request).headers.erase("Content-Type");
    std::size_t received = 0;
    return _reader([&](const char* _data, std::size_t _size) {
        received += _size;
        _overKeep = _overKeep || received > _keep;
        if (!_overKeep)
            _raw.append(_data, _size);
        return received <= std::max(_keep, kDiscardLimit);
    });
}

// A request answered without its body: the body is discarded unread.
void discardBody(const httplib::Request& _request, const httplib::ContentReader* _reader)
{
    std::string none;
    bool overKeep = false;
    if (_reader != nullptr && !takeRawBody(_request, *_reader, 0, none, overKeep))
        closeAfterAnswer(_request);
}

// _compressed (gzip or zlib) inflated into _out, at most _limit bytes; false when
// it is not a complete stream or inflates to more (_tooLarge).
bool inflateBounded(const std::string& _compressed, std::size_t _limit, std::string& _out, bool& _tooLarge)
{
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 32) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(_compressed.data()));
    stream.avail_in = static_cast<uInt>(_compressed.size());
    std::string chunk(kInflateChunk, '\0');
    int result = Z_OK;
    _tooLarge = false;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
        stream.avail_out = static_cast<uInt>(chunk.size());
        result = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = chunk.size() - stream.avail_out;
        _tooLarge = produced > _limit - _out.size();
        if (_tooLarge || (result != Z_OK && result != Z_STREAM_END) || (result == Z_OK && produced == 0))
            break;
        _out.append(chunk.data(), produced);
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END && !_tooLarge;
}

// Reads the body into _request.body (a copy of the server's _original), a gzip or
// deflate "Content-Encoding" undone, and a form's fields into its parameters;
// false after answering 413 when the body is larger than _limit before or after
// decoding, 415 for a multipart body or another encoding, 400 when it cannot be read.
bool readBody(Exchange& _exchange, httplib::Request& _request, const httplib::Request& _original,
              const httplib::ContentReader& _reader, std::size_t _limit)
{
    const std::string encoding = _request.get_header_value("Content-Encoding");
    const bool compressed = encoding == "gzip" || encoding == "deflate";
    if (_request.is_multipart_form_data() || !(encoding.empty() || encoding == "identity" || compressed)) {
        _exchange.replyError(415, "bodies are sent whole, plain or with the encoding gzip or deflate");
        discardBody(_original, &_reader);
        return false;
    }
    std::string raw;
    bool tooLarge = false;
    // A body announced past the limit is answered at once, unread, and its connection closed.
    const std::optional<std::size_t> announced = announcedLength(_original);
    const bool ended = !(announced && *announced > _limit) && takeRawBody(_original, _reader, _limit, raw, tooLarge);
    tooLarge = tooLarge || (announced && *announced > _limit);
    if (!ended)
        closeAfterAnswer(_original);
    bool read = ended && !tooLarge;
    if (read && compressed)
        read = inflateBounded(raw, _limit, _request.body, tooLarge);
    else if (read)
        _request.body = std::move(raw);
    if (tooLarge) {
        _exchange.replyError(413, "the body is larger than " + std::to_string(_limit) + " bytes");
        return false;
    }
    if (!read) {
        _exchange.replyError(400, "the body cannot be read");
        return false;
    }
    if (_request.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded"))
        httplib::detail::parse_query_text(_request.body, _request.params);
    return true;
}

} // namespace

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

const Json::Value* Exchange::memberAt(const Json::Value& _root, const std::string& _path)
{
    static const Json::Value absent;
    const Json::Value* member = &_root;
    std::string walked;
    std::size_t start = 0;
    for (;;) {
        if (member->isNull())
            return &absent;
        if (!member->isObject()) {
            replyError(400, (walked.empty() ? std::string("the body") : "\"" + walked + "\"") + " is not an object");
            return nullptr;
        }
        const std::size_t dot = std::min(_path.find('.', start), _path.size());
        const std::string name = _path.substr(start, dot - start);
        member = &(*member)[name];
        walked += (walked.empty() ? "" : ".") + name;
        if (dot == _path.size())
            return member;
        start = dot + 1;
    }
}

Endpoints::Endpoints(httplib::Server& _server, LocalBackend& _backend, bool _controlRoutes)
    : m_server(_server), m_backend(_backend), m_controlRoutes(_controlRoutes)
{
}

void Endpoints::get(const std::string& _pattern, Route _route) { m_server.Get(_pattern, service(std::move(_route))); }

void Endpoints::post(const std::string& _pattern, Route _route, std::size_t _bodyLimit)
{
    m_server.Post(_pattern, serviceReading(std::move(_route), _bodyLimit));
}

void Endpoints::put(const std::string& _pattern, Route _route, std::size_t _bodyLimit)
{
    m_server.Put(_pattern, serviceReading(std::move(_route), _bodyLimit));
}

void Endpoints::del(const std::string& _pattern, Route _route, std::size_t _bodyLimit)
{
    m_server.Delete(_pattern, serviceReading(std::move(_route), _bodyLimit));
}

void Endpoints::any(const std::string& _pattern, const Route& _route)
{
    get(_pattern, _route);
    post(_pattern, _route);
    put(_pattern, _route);
    del(_pattern, _route);
}

void Endpoints::controlGet(const std::string& _pattern, Handler _handler)
{
    m_server.Get(_pattern, control(std::move(_handler)));
}

void Endpoints::controlPost(const std::string& _pattern, Handler _handler, std::size_t _bodyLimit)
{
    m_server.Post(_pattern, controlReading(std::move(_handler), _bodyLimit));
}

void Endpoints::controlPut(const std::string& _pattern, Handler _handler, std::size_t _bodyLimit)
{
    m_server.Put(_pattern, controlReading(std::move(_handler), _bodyLimit));
}

void Endpoints::controlDel(const std::string& _pattern, Handler _handler)
{
    m_server.Delete(_pattern, controlReading(std::move(_handler), kBodyLimit));
}

void Endpoints::refuseOtherBodies()
{
    // Without these the server would read such a body whole before finding no route.
    const Reading refuse = [](const httplib::Request& _request, httplib::Response& _response,
                              const httplib::ContentReader& _reader) {
        discardBody(_request, &_reader);
        _response.status = 404;
        _response.set_content(R"({"error":"no such route"})", "application/json");
    };
    m_server.Post(".*", refuse);
    m_server.Put(".*", refuse);
    m_server.Patch(".*", refuse);
    m_server.Delete(".*", refuse);
}

int64_t Endpoints::requestCount(const std::string& _path)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_counts.find(_path);
    return found == m_counts.end() ? 0 : found->second.count;
}

std::vector<int64_t> Endpoints::requestArrivals(const std::string& _path)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_counts.find(_path);
    if (found == m_counts.end())
        return {};
    return {found->second.latestMs.begin(), found->second.latestMs.end()};
}

void Endpoints::resetRequestCounts()
{
    std::lock_guard lock(m_mutex);
    m_counts.clear();
}

void Endpoints::count(const std::string& _path)
{
    // Read under the lock, so that requests to a path are kept in the order of their times.
    std::lock_guard lock(m_mutex);
    const int64_t nowMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    Arrivals& arrivals = m_counts[_path];
    ++arrivals.count;
    arrivals.latestMs.push_back(nowMs);
    if (arrivals.latestMs.size() > kKeptArrivals)
        arrivals.latestMs.pop_front();
}

httplib::Server::Handler Endpoints::service(Route _route)
{
    return [this, route = std::move(_route)](const httplib::Request& _request, httplib::Response& _response) {
        serve(_request, _response, route, nullptr, 0);
    };
}

Endpoints::Reading Endpoints::serviceReading(Route _route, std::size_t _bodyLimit)
{
    return [this, route = std::move(_route), _bodyLimit](const httplib::Request& _request, httplib::Response& _response,
                                                         const httplib::ContentReader& _reader) {
        serve(_request, _response, route, &_reader, _bodyLimit);
    };
}

void Endpoints::serve(const httplib::Request& _request, httplib::Response& _response, const Route& _route,
                      const httplib::ContentReader* _reader, std::size_t _bodyLimit)
{
    count(_request.path);
    // Handlers see a copy that the body is read into.
    httplib::Request request = _request;
    Exchange exchange{request, _response, m_backend, false, std::nullopt, std::nullopt};
    const auto answered = [&] { discardBody(_request, _reader); };
    if (const std::optional<Fault> fault = m_backend.faults().take(request.path, request.method)) {
        if (fault->delayMs > 0 && m_backend.sleepUnlessStopped(std::chrono::milliseconds(fault->delayMs)))
            return answered();
        if (fault->drop) {
            // The head goes out with a length the body never reaches, then the connection closes.
            _response.set_content_provider(
                1, "text/plain", [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
            return answered();
        }
        if (fault->status != 0 || fault->body) {
            _response.status = fault->status != 0 ? fault->status : 200;
            _response.set_content(fault->body.value_or(""), "application/json");
            return answered();
        }
        exchange.badSignature = fault->badSignature;
        exchange.fault = fault;
    }
    if (request.has_header(kAccessTokenHeader)) {
        exchange.player = m_backend.tokens().playerForAccessToken(request.get_header_value(kAccessTokenHeader));
        if (!exchange.player) {
            exchange.replyError(401, "the access token is unknown or has expired");
            return answered();
        }
    }
    if (_route.needsPlayer && !exchange.player) {
        exchange.replyError(401, "no player");
        return answered();
    }
    if (_reader != nullptr && !readBody(exchange, request, _request, *_reader, _bodyLimit))
        return;
    // Each request of an address that runs holds memory: a few run at once, the body read first.
    const ConnectionServer::ServingPlace place;
    if (!place.taken()) {
        _response.set_header("Retry-After", "1");
        exchange.replyError(503, "too many requests of this address at once; try again later");
        return;
    }
    try {
        _route.handler(exchange);
    } catch (const std::exception& error) {
        exchange.replyError(500, error.what());
    }
}

httplib::Server::Handler Endpoints::control(Handler _handler)
{
    return [this, handler = std::move(_handler)](const httplib::Request& _request, httplib::Response& _response) {
        runControl(_request, _response, handler, nullptr, 0);
    };
}

Endpoints::Reading Endpoints::controlReading(Handler _handler, std::size_t _bodyLimit)
{
    return [this, handler = std::move(_handler), _bodyLimit](const httplib::Request& _request,
                                                             httplib::Response& _response,
                                                             const httplib::ContentReader& _reader) {
        runControl(_request, _response, handler, &_reader, _bodyLimit);
    };
}

void Endpoints::runControl(const httplib::Request& _request, httplib::Response& _response, const Handler& _handler,
                           const httplib::ContentReader* _reader, std::size_t _bodyLimit)
{
    httplib::Request request = _request;
    Exchange exchange{request, _response, m_backend, false, std::nullopt, std::nullopt};
    if (!m_controlRoutes) {
        exchange.replyError(403, "this backend runs without its control routes");
        return discardBody(_request, _reader);
    }
    if (_reader != nullptr && !readBody(exchange, request, _request, *_reader, _bodyLimit))
        return;
    try {
        _handler(exchange);
    } catch (const std::exception& error) {
        exchange.replyError(500, error.what());
    }
}

} // namespace backend

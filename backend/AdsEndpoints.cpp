#include "backend/AddressRate.h"
#include "backend/ConfigurationDocument.h"
#include "backend/EndpointSets.h"
#include "backend/HouseAdverts.h"
#include "backend/LocalBackend.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace backend {

namespace {

const char* const kAdPath = "/ads/1.0/ad";
const char* const kTrackPath = "/ads/1.0/track/(image|link|video|ready|start|close|download)";
const char* const kGameListPath = "/ads/1.0/gameList";
const char* const kDefaultGameList = R"({"gameCount":0,"ttl":24})";
const char* const kTooManyHits = "too many advert requests from this address; try again later";

using Fields = std::vector<std::pair<std::string, std::string>>;

// The form's fields in the order sent; repeated names are kept.
Fields formFields(const std::string& _body)
{
    Fields fields;
    std::size_t start = 0;
    while (start < _body.size()) {
        std::size_t end = _body.find('&', start);
        if (end == std::string::npos)
            end = _body.size();
        const std::string piece = _body.substr(start, end - start);
        const std::size_t equals = piece.find('=');
        if (!piece.empty())
            fields.emplace_back(httplib::detail::decode_url(piece.substr(0, equals), true),
                                equals == std::string::npos ? "" : httplib::detail::decode_url(piece.substr(equals + 1), true));
        start = end + 1;
    }
    return fields;
}

std::string fieldValue(const Fields& _fields, const std::string& _name)
{
    for (const auto& [name, value] : _fields)
        if (name == _name)
            return value;
    return "";
}

// The pair as the request list keeps it: cut, and so that the row's escaped text stays within
// _budget bytes; nothing when not even its name fits.
std::optional<Json::Value> keptPair(const std::string& _name, const std::string& _value, std::size_t _budget)
{
    Json::Value pair(Json::arrayValue);
    pair.append(_name.substr(0, limits::kAdFieldNameBytes));
    pair.append(_value.substr(0, limits::kAdFieldValueBytes));
    if (compactJson(pair).size() + 1 <= _budget)
        return pair;
    // Escaping makes a byte up to six: the longest prefix of the value that fits.
    std::size_t fits = 0;
    std::size_t beyond = pair[1].asString().size();
    const std::string value = pair[1].asString();
    while (fits + 1 < beyond) {
        const std::size_t middle = (fits + beyond) / 2;
        pair[1] = value.substr(0, middle);
        (compactJson(pair).size() + 1 <= _budget ? fits : beyond) = middle;
    }
    pair[1] = value.substr(0, fits);
    return compactJson(pair).size() + 1 <= _budget ? std::optional<Json::Value>(pair) : std::nullopt;
}

// The fields as the request list keeps them: the first ones, each cut, within the row's size.
Json::Value keptFields(const Fields& _fields)
{
    Json::Value list(Json::arrayValue);
    std::size_t used = 2; // the brackets
    for (const auto& [name, value] : _fields) {
        if (list.size() == limits::kAdFields)
            break;
        const std::optional<Json::Value> pair = keptPair(name, value, limits::kAdRequestBytes - used);
        if (!pair)
            break;
        used += compactJson(*pair).size() + 1;
        list.append(*pair);
    }
    return list;
}

// The ads service takes form posts of players only; each one is kept in the request list.
std::optional<Fields> acceptForm(Exchange& _exchange, int64_t _player)
{
    if (_exchange.request.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) != 0) {
        _exchange.replyError(400, "the ads service takes form posts");
        return std::nullopt;
    }
    Fields fields = formFields(_exchange.request.body);
    const std::string agent = _exchange.request.has_header("User-Agent")
                                  ? _exchange.request.get_header_value("User-Agent").substr(0, limits::kAdAgentBytes)
                                  : std::string();
    const std::string player = std::to_string(_player);
    Store& store = _exchange.backend.store();
    store.execute("INSERT INTO ads_requests (player, path, fields, user_agent, has_agent) VALUES (?, ?, ?, ?, ?)",
                  {player, _exchange.request.path, compactJson(keptFields(fields)), agent,
                   std::to_string(_exchange.request.has_header("User-Agent") ? 1 : 0)});
    store.execute("DELETE FROM ads_requests WHERE player IS ? AND seq <= (SELECT seq FROM ads_requests"
                  " WHERE player IS ? ORDER BY seq DESC LIMIT 1 OFFSET ?)",
                  {player, player, std::to_string(limits::kAdRequestsPerPlayer)});
    store.execute("DELETE FROM ads_requests WHERE seq <= (SELECT seq FROM ads_requests ORDER BY seq DESC LIMIT 1"
                  " OFFSET ?)",
                  {std::to_string(limits::kAdRequests)});
    return fields;
}

void replyText(Exchange& _exchange, const std::string& _text)
{
    _exchange.response.status = 200;
    _exchange.response.set_content(_text, "application/json");
}

// The VAST documents and media files tests put up, by name.
struct AdFiles {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const std::string>> files;

    void put(const std::string& _name, std::string _bytes)
    {
        std::lock_guard lock(mutex);
        files[_name] = std::make_shared<const std::string>(std::move(_bytes));
    }
    std::shared_ptr<const std::string> get(const std::string& _name)
    {
        std::lock_guard lock(mutex);
        const auto found = files.find(_name);
        return found != files.end() ? found->second : nullptr;
    }
    void clear()
    {
        std::lock_guard lock(mutex);
        files.clear();
    }
};

// Every VAST, media, pixel and tracking request is kept with its query, in arrival order; other
// methods than GET come first ("HEAD /ads/media/clip.mp4"), and a request that carried cookies
// ends in " (cookie)". False after answering 429 when the address has used up its rate.
bool keepHit(Exchange& _exchange, AddressRate& _rate)
{
    if (!_rate.take(_exchange.request.remote_addr)) {
        _exchange.replyError(429, kTooManyHits);
        return false;
    }
    std::string target = (_exchange.request.method == "GET" ? "" : _exchange.request.method + " ") + _exchange.request.path;
    std::string query;
    for (const auto& [name, value] : _exchange.request.params)
        query += (query.empty() ? "?" : "&") + name + "=" + value;
    const std::string cookie = _exchange.request.has_header("Cookie") ? " (cookie)" : "";
    Store& store = _exchange.backend.store();
    store.execute("INSERT INTO ads_hits (target) VALUES (?)",
                  {(target + query).substr(0, limits::kAdHitBytes) + cookie});
    store.execute("DELETE FROM ads_hits WHERE seq <= (SELECT seq FROM ads_hits ORDER BY seq DESC LIMIT 1 OFFSET ?)",
                  {std::to_string(limits::kAdHits)});
    return true;
}

// A media file as a content server sends it, with the file faults "cutAfter" (the transfer breaks
// off) and "corrupt" (the whole file is spoilt, as a broken movie).
void serveMedia(Exchange& _exchange, std::shared_ptr<const std::string> _bytes)
{
    const Fault fault = _exchange.fault.value_or(Fault());
    if (fault.corrupt && !_bytes->empty()) {
        auto changed = std::make_shared<std::string>(*_bytes);
        // A broken file: every byte changed, so no reader finds a movie in it.
        for (char& byte : *changed)
            byte = static_cast<char>(byte ^ 0x5A);
        _bytes = std::move(changed);
    }
    const std::size_t cutAfter = fault.cutAfter >= 0 ? static_cast<std::size_t>(fault.cutAfter) : _bytes->size() + 1;
    // With its length, which a HEAD request is told too.
    _exchange.response.status = 200;
    if (_bytes->empty()) {
        // A provider of no bytes would be sent without a length, never ending.
        _exchange.response.set_content("", "video/mp4");
        return;
    }
    _exchange.response.set_content_provider(
        _bytes->size(), "video/mp4",
        [_bytes, cutAfter](std::size_t _offset, std::size_t _length, httplib::DataSink& _sink) {
            constexpr std::size_t kChunk = 16384;
            if (_offset >= cutAfter)
                return false;
            const std::size_t piece = std::min({kChunk, _length, cutAfter - _offset});
            return _sink.write(_bytes->data() + _offset, piece);
        });
}

} // namespace

void addAdsEndpoints(Endpoints& _endpoints)
{
    Store& store = _endpoints.backend().store();
    // The request list of an older database, kept without its players, starts afresh.
    const auto columns = store.query("PRAGMA table_info(ads_requests)");
    if (!columns.empty()
        && std::none_of(columns.begin(), columns.end(), [](const Store::Row& _column) { return _column[1] == "player"; }))
        store.execute("DROP TABLE ads_requests");
    // fixtures: the answers of each placement's next fetches, in order; settings: the tracking
    // answer's unseen count and the game list.
    store.ensureSchema(
        "CREATE TABLE IF NOT EXISTS ads_fixtures (seq INTEGER PRIMARY KEY AUTOINCREMENT, placement TEXT, answer TEXT);"
        "CREATE TABLE IF NOT EXISTS ads_requests (seq INTEGER PRIMARY KEY AUTOINCREMENT, player INTEGER, path TEXT,"
        " fields TEXT, user_agent TEXT, has_agent INTEGER);"
        "CREATE INDEX IF NOT EXISTS ads_requests_player ON ads_requests (player, seq);"
        "CREATE TABLE IF NOT EXISTS ads_settings (name TEXT PRIMARY KEY, value TEXT);"
        "CREATE TABLE IF NOT EXISTS ads_hits (seq INTEGER PRIMARY KEY AUTOINCREMENT, target TEXT);");
    const auto adFiles = std::make_shared<AdFiles>();
    const auto houseFiles = std::make_shared<HouseFiles>();
    // Players' video and web views fetch these without a token.
    const auto hitRate = std::make_shared<AddressRate>(
        limits::kAdHitBurst, std::chrono::milliseconds(limits::kAdHitIntervalMs), limits::kRatedAddresses);
    const auto given =
        std::make_shared<const std::string>(readGivenDocument(_endpoints.backend().options().configurationFile));

    // The placement's next fixture, used up; none left: our own advert while the configuration
    // switches adverts on, else no ad.
    _endpoints.post(kAdPath, forPlayer([given](Exchange& _exchange, int64_t _player) {
        const std::optional<Fields> fields = acceptForm(_exchange, _player);
        if (!fields)
            return;
        Store& store = _exchange.backend.store();
        const std::string placement = fieldValue(*fields, "ctx");
        const auto rows =
            store.query("SELECT seq, answer FROM ads_fixtures WHERE placement = ? ORDER BY seq LIMIT 1", {placement});
        if (rows.empty()) {
            const std::optional<Json::Value> house =
                houseAdvertsOn(store, *given) ? houseAdvert(placement, _exchange.backend.baseUrl()) : std::nullopt;
            replyText(_exchange, house ? compactJson(*house) : "{}");
            return;
        }
        store.execute("DELETE FROM ads_fixtures WHERE seq = ?", {rows[0][0]});
        replyText(_exchange, rows[0][1].value_or("{}"));
    }));

    _endpoints.post(kTrackPath, forPlayer([](Exchange& _exchange, int64_t _player) {
        if (!acceptForm(_exchange, _player))
            return;
        const auto rows =
            _exchange.backend.store().query("SELECT value FROM ads_settings WHERE name = 'unseenAds'");
        if (_exchange.request.matches[1].str() == "download" || rows.empty() || !rows[0][0]) {
            _exchange.response.status = 200;
            _exchange.response.set_content("OK", "text/plain");
            return;
        }
        replyText(_exchange, "{\"unseenAds\":" + *rows[0][0] + "}");
    }));

    _endpoints.post(kGameListPath, forPlayer([](Exchange& _exchange, int64_t _player) {
        if (!acceptForm(_exchange, _player))
            return;
        const auto rows = _exchange.backend.store().query("SELECT value FROM ads_settings WHERE name = 'gameList'");
        replyText(_exchange, rows.empty() || !rows[0][0] ? kDefaultGameList : *rows[0][0]);
    }));

    // {"placement", "answers": [objects]}: the placement's next fetches answer these, in order.
    _endpoints.controlPost("/_control/ads/fixtures", [](Exchange& _exchange) {
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        if (!(*body)["placement"].isString() || !(*body)["answers"].isArray()) {
            _exchange.replyError(400, "expected {\"placement\", \"answers\": [...]}");
            return;
        }
        for (const Json::Value& answer : (*body)["answers"])
            _exchange.backend.store().execute("INSERT INTO ads_fixtures (placement, answer) VALUES (?, ?)",
                                              {(*body)["placement"].asString(), compactJson(answer)});
        _exchange.response.status = 204;
    });
    // {"unseenAds": N} makes tracking answer {"unseenAds": N}; null makes it "OK" again.
    _endpoints.controlPut("/_control/ads/unseenAds", [](Exchange& _exchange) {
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        const Json::Value& count = (*body)["unseenAds"];
        if (count.isNull())
            _exchange.backend.store().execute("DELETE FROM ads_settings WHERE name = 'unseenAds'");
        else
            _exchange.backend.store().execute(
                "INSERT INTO ads_settings (name, value) VALUES ('unseenAds', ?)"
                " ON CONFLICT(name) DO UPDATE SET value = excluded.value",
                {compactJson(count)});
        _exchange.response.status = 204;
    });
    // The body is the game list's answer from now on, sent as it is.
    _endpoints.controlPut("/_control/ads/gameList", [](Exchange& _exchange) {
        _exchange.backend.store().execute("INSERT INTO ads_settings (name, value) VALUES ('gameList', ?)"
                                          " ON CONFLICT(name) DO UPDATE SET value = excluded.value",
                                          {_exchange.request.body});
        _exchange.response.status = 204;
    });
    // {"requests": [{"path", "fields": [[name, value], ...], "userAgent" (null without the header)}]}.
    _endpoints.controlGet("/_control/ads/requests", [](Exchange& _exchange) {
        Json::Value requests(Json::arrayValue);
        for (const auto& row : _exchange.backend.store().query(
                 "SELECT path, fields, user_agent, has_agent FROM ads_requests ORDER BY seq")) {
            Json::Value request(Json::objectValue);
            request["path"] = row[0].value_or("");
            request["fields"] = parseJson(row[1].value_or("[]")).value_or(Json::Value(Json::arrayValue));
            request["userAgent"] = row[3].value_or("0") == "1" ? Json::Value(row[2].value_or("")) : Json::Value();
            requests.append(request);
        }
        Json::Value answer(Json::objectValue);
        answer["requests"] = requests;
        _exchange.reply(200, answer);
    });
    _endpoints.controlDel("/_control/ads/requests", [](Exchange& _exchange) {
        _exchange.backend.store().execute("DELETE FROM ads_requests");
        _exchange.response.status = 204;
    });
    // Forgets the requests, the fixtures and the settings.
    _endpoints.controlDel("/_control/ads", [](Exchange& _exchange) {
        Store& store = _exchange.backend.store();
        store.execute("DELETE FROM ads_requests");
        store.execute("DELETE FROM ads_fixtures");
        store.execute("DELETE FROM ads_settings");
        _exchange.response.status = 204;
    });

    // VAST documents, video files and the pixels and tracking URLs of video ads, as an ad server
    // and a tracker answer them; every request is kept for the hit list.
    _endpoints.get("/ads/vast/(.+)", [adFiles, hitRate](Exchange& _exchange) {
        if (!keepHit(_exchange, *hitRate))
            return;
        const auto document = adFiles->get("vast/" + _exchange.request.matches[1].str());
        if (document == nullptr) {
            _exchange.replyError(404, "no such VAST document");
            return;
        }
        _exchange.response.status = 200;
        _exchange.response.set_content(*document, "application/xml");
    });
    _endpoints.get("/ads/media/(.+)", [adFiles, hitRate](Exchange& _exchange) {
        if (!keepHit(_exchange, *hitRate))
            return;
        const auto media = adFiles->get("media/" + _exchange.request.matches[1].str());
        if (media == nullptr) {
            _exchange.replyError(404, "no such media file");
            return;
        }
        serveMedia(_exchange, media);
    });
    // Our own adverts' video, picture and page.
    _endpoints.get("/ads/house/(.+)", [houseFiles, hitRate](Exchange& _exchange) {
        if (!keepHit(_exchange, *hitRate))
            return;
        const HouseFile file = houseFiles->get(_exchange.request.matches[1].str());
        if (file.bytes == nullptr) {
            _exchange.replyError(404, "no such house file");
            return;
        }
        if (file.contentType == "video/mp4") {
            serveMedia(_exchange, file.bytes);
            return;
        }
        _exchange.response.status = 200;
        _exchange.response.set_content(*file.bytes, file.contentType);
    });
    // "/ads/pixel/set-cookie" answers with a tracker's cookie for the pixels under /ads/pixel/jar/.
    _endpoints.get("/ads/pixel/(.+)", [hitRate](Exchange& _exchange) {
        if (!keepHit(_exchange, *hitRate))
            return;
        if (_exchange.request.matches[1].str() == "set-cookie")
            _exchange.response.set_header("Set-Cookie", "tracker=seen; Path=/ads/pixel/jar");
        _exchange.response.status = 200;
        _exchange.response.set_content("", "image/gif");
    });
    // The body is the document or file served from now on under /ads/vast/<name> or /ads/media/<name>.
    _endpoints.controlPut("/_control/ads/(vast|media)/(.+)", [adFiles](Exchange& _exchange) {
        adFiles->put(_exchange.request.matches[1].str() + "/" + _exchange.request.matches[2].str(),
                     _exchange.request.body);
        _exchange.response.status = 204;
    }, std::size_t(16) << 20);
    // {"hits": ["/ads/pixel/imp1?x=1", ...]} in arrival order.
    _endpoints.controlGet("/_control/ads/hits", [](Exchange& _exchange) {
        Json::Value hits(Json::arrayValue);
        for (const auto& row : _exchange.backend.store().query("SELECT target FROM ads_hits ORDER BY seq"))
            hits.append(row[0].value_or(""));
        Json::Value answer(Json::objectValue);
        answer["hits"] = hits;
        _exchange.reply(200, answer);
    });
    _endpoints.controlDel("/_control/ads/hits", [adFiles](Exchange& _exchange) {
        _exchange.backend.store().execute("DELETE FROM ads_hits");
        adFiles->clear();
        _exchange.response.status = 204;
    });
}

} // namespace backend

#include "backend/EndpointSets.h"
#include "backend/LocalBackend.h"

#include <openssl/sha.h>

#include <cstdio>
#include <memory>
#include <mutex>

namespace backend {

namespace {

const char* const kStatePath = "/storage/1.0/state";

// A new hash for each stored version: SHA-1 (hexadecimal) over the previous hash
// and the value, so storing the same value again still changes it.
std::string nextHash(const std::string& _previous, const std::string& _value)
{
    const std::string input = _previous + '\n' + _value;
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(input.data()), input.size(), digest);
    std::string hex;
    for (const unsigned char byte : digest) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

// The form body's fields, decoded.
httplib::Params formOf(const httplib::Request& _request)
{
    httplib::Params form;
    httplib::detail::parse_query_text(_request.body, form);
    return form;
}

std::optional<std::string> field(const httplib::Params& _form, const char* _name)
{
    const auto found = _form.find(_name);
    return found != _form.end() ? std::optional<std::string>(found->second) : std::nullopt;
}

// Whether the player's values, with _value and _encoding under _key in place of what is stored
// there, stay within the quota: everything kept of a value counts.
bool withinQuota(Store& _store, const std::string& _player, const std::string& _key, const std::string& _value,
                 const std::string& _encoding)
{
    const auto rows = _store.query("SELECT COUNT(*), COALESCE(SUM(LENGTH(CAST(key AS BLOB)) + LENGTH(CAST(value AS BLOB))"
                                   " + LENGTH(CAST(encoding AS BLOB))), 0) FROM storage_values WHERE player = ? AND key != ?",
                                   {_player, _key});
    const int64_t keys = std::stoll(rows[0][0].value_or("0")) + 1;
    const int64_t bytes =
        std::stoll(rows[0][1].value_or("0")) + int64_t(_key.size() + _value.size() + _encoding.size());
    return keys <= limits::kStorageKeysPerPlayer && bytes <= limits::kStorageBytesPerPlayer;
}

// A field as the request log keeps it: cut, as the log is for reading back what a client sent.
Store::Value logged(const std::optional<std::string>& _field)
{
    return _field ? Store::Value(_field->substr(0, limits::kStorageLoggedFieldBytes)) : std::nullopt;
}

// Stores the value unless the sent hash is not the stored one (none stored: an
// empty hash), which is a conflict unless "force" is "true", or the player's quota
// would be passed.
void storeState(Exchange& _exchange, int64_t _player, std::mutex& _writing)
{
    const httplib::Params form = formOf(_exchange.request);
    const std::optional<std::string> key = field(form, "key");
    const std::optional<std::string> value = field(form, "value");
    const std::string encoding = field(form, "encoding").value_or("");
    if (!key || key->empty() || key->size() > limits::kStorageKeyBytes || !value
        || encoding.size() > limits::kStorageEncodingBytes) {
        _exchange.replyError(400, "a store is the form key (at most " + std::to_string(limits::kStorageKeyBytes)
                                      + " bytes), value, encoding (at most "
                                      + std::to_string(limits::kStorageEncodingBytes) + " bytes), hash, force");
        return;
    }
    const std::string player = std::to_string(_player);
    const bool force = field(form, "force") == "true";
    Store& store = _exchange.backend.store();
    // The log keeps the value's size, not the value: the values table holds it once.
    store.execute("INSERT INTO storage_request_log (player, key, value_bytes, encoding, hash, force)"
                  " VALUES (?, ?, ?, ?, ?, ?)",
                  {player, *key, std::to_string(value->size()), logged(field(form, "encoding")),
                   logged(field(form, "hash")), logged(field(form, "force"))});
    store.execute("DELETE FROM storage_request_log WHERE id <= (SELECT MAX(id) FROM storage_request_log) - ?",
                  {std::to_string(limits::kStorageLoggedRequests)});
    std::lock_guard lock(_writing);
    const auto rows = store.query("SELECT hash FROM storage_values WHERE player = ? AND key = ?", {player, *key});
    const std::string stored = rows.empty() ? "" : rows[0][0].value_or("");
    if (!force && field(form, "hash").value_or("") != stored) {
        _exchange.replyError(409, "the hash is not the stored value's");
        return;
    }
    if (!withinQuota(store, player, *key, *value, encoding)) {
        _exchange.replyError(507, "the player's storage is full: at most " + std::to_string(limits::kStorageKeysPerPlayer)
                                      + " keys and " + std::to_string(limits::kStorageBytesPerPlayer) + " bytes");
        return;
    }
    const std::string hash = nextHash(stored, *value);
    store.execute("INSERT OR REPLACE INTO storage_values (player, key, value, encoding, hash) VALUES (?, ?, ?, ?, ?)",
                  {player, *key, *value, encoding, hash});
    Json::Value element(Json::objectValue);
    element["hash"] = hash;
    Json::Value answer(Json::arrayValue);
    answer.append(element);
    _exchange.reply(200, answer);
}

void readState(Exchange& _exchange, int64_t _player)
{
    if (!_exchange.request.has_param("key")) {
        _exchange.replyError(400, "no key");
        return;
    }
    const auto rows =
        _exchange.backend.store().query("SELECT hash, value, encoding FROM storage_values WHERE player = ? AND key = ?",
                                        {std::to_string(_player), _exchange.request.get_param_value("key")});
    if (rows.empty()) {
        _exchange.replyError(404, "no such key");
        return;
    }
    Json::Value element(Json::objectValue);
    element["hash"] = rows[0][0].value_or("");
    element["value"] = rows[0][1].value_or("");
    element["encoding"] = rows[0][2].value_or("");
    Json::Value answer(Json::arrayValue);
    answer.append(element);
    _exchange.reply(200, answer);
}

} // namespace

void addStorageEndpoints(Endpoints& _endpoints)
{
    _endpoints.backend().store().ensureSchema(
        "CREATE TABLE IF NOT EXISTS storage_values (player INTEGER NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,"
        " encoding TEXT NOT NULL, hash TEXT NOT NULL, PRIMARY KEY (player, key));"
        // The log of an older database kept whole values: it starts afresh without them.
        "DROP TABLE IF EXISTS storage_requests;"
        "CREATE TABLE IF NOT EXISTS storage_request_log (id INTEGER PRIMARY KEY AUTOINCREMENT, player INTEGER NOT NULL,"
        " key TEXT, value_bytes INTEGER, encoding TEXT, hash TEXT, force TEXT);");

    auto writing = std::make_shared<std::mutex>();
    _endpoints.post(kStatePath, forPlayer([writing](Exchange& _exchange, int64_t _player) {
        storeState(_exchange, _player, *writing);
    }));
    _endpoints.get(kStatePath, forPlayer(readState));

    // {"values": [{"player", "key", "value", "encoding", "hash"}]}: everything stored.
    _endpoints.controlGet("/_control/storage", [](Exchange& _exchange) {
        Json::Value answer(Json::objectValue);
        answer["values"] = Json::Value(Json::arrayValue);
        for (const auto& row : _exchange.backend.store().query(
                 "SELECT player, key, value, encoding, hash FROM storage_values ORDER BY player, key")) {
            Json::Value entry(Json::objectValue);
            entry["player"] = row[0].value_or("");
            entry["key"] = row[1].value_or("");
            entry["value"] = row[2].value_or("");
            entry["encoding"] = row[3].value_or("");
            entry["hash"] = row[4].value_or("");
            answer["values"].append(entry);
        }
        _exchange.reply(200, answer);
    });
    // {"requests": [{"player", "key", "valueBytes", "encoding", "hash", "force"}]}: the form of each
    // of the last stores that named a key and a value, in arrival order (null for a field not sent).
    _endpoints.controlGet("/_control/storage/requests", [](Exchange& _exchange) {
        Json::Value answer(Json::objectValue);
        answer["requests"] = Json::Value(Json::arrayValue);
        const char* const names[] = {"player", "key", "valueBytes", "encoding", "hash", "force"};
        for (const auto& row : _exchange.backend.store().query(
                 "SELECT player, key, value_bytes, encoding, hash, force FROM storage_request_log ORDER BY id")) {
            Json::Value request(Json::objectValue);
            for (std::size_t i = 0; i < row.size(); ++i)
                request[names[i]] = row[i] ? Json::Value(*row[i]) : Json::Value();
            request["valueBytes"] = Json::Int64(std::stoll(row[2].value_or("0")));
            answer["requests"].append(request);
        }
        _exchange.reply(200, answer);
    });
    // ?player=&key=: deletes the key behind the client's back (204; 404 when not stored).
    _endpoints.controlDel("/_control/storage/value", [writing](Exchange& _exchange) {
        const std::string player = _exchange.request.get_param_value("player");
        const std::string key = _exchange.request.get_param_value("key");
        Store& store = _exchange.backend.store();
        std::lock_guard lock(*writing);
        if (store.query("SELECT 1 FROM storage_values WHERE player = ? AND key = ?", {player, key}).empty()) {
            _exchange.replyError(404, "no such key");
            return;
        }
        store.execute("DELETE FROM storage_values WHERE player = ? AND key = ?", {player, key});
        _exchange.response.status = 204;
    });
    // Forgets every stored value and request.
    _endpoints.controlDel("/_control/storage", [](Exchange& _exchange) {
        _exchange.backend.store().execute("DELETE FROM storage_values");
        _exchange.backend.store().execute("DELETE FROM storage_request_log");
        _exchange.response.status = 204;
    });
}

} // namespace backend

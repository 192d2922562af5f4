/*
 * Keeps in the store which network accounts belong to which player, with their password hashes,
 * the migrated mark and the public data. Credentials first go through networkIdOf, which gives a
 * NetworkId; playerOfNetwork, link and passwordMatches then work with that. The facebook case
 * depends on addGraphUser having stored the token before. toJson puts the stored parts together
 * into the player record.
 */
#include "backend/Players.h"

#include "backend/Endpoints.h"
#include "backend/Passwords.h"

#include <charconv>

namespace backend {

namespace {

struct NetworkKey {
    const char* network;
    const char* idKey; // of the player record
};

// Decides under which member toJson shows a linked account. A network missing here can be linked
// but does not appear in the record, so a new one needs an entry here as well as a branch in
// networkIdOf.
const NetworkKey kNetworks[] = {
    {"facebook", "facebookNetworkId"},     {"gamecenter", "gameCenterNetworkId"},
    {"dummy", "dummyNetworkId"},           {"zumelaccount", "zumelAccountNetworkId"},
    {"google", "googleNetworkId"},
};

// Valid JSON of another kind, such as an array or a number, counts as nothing, so callers can look
// up members by name.
std::optional<Json::Value> parseObject(const std::string& _text)
{
    std::optional<Json::Value> parsed = parseJson(_text);
    if (!parsed || !parsed->isObject())
        return std::nullopt;
    return parsed;
}

// The string member of a JSON object; nothing when it is not there or empty.
std::optional<std::string> member(const std::optional<Json::Value>& _object, const char* _name)
{
    // The object is const here, so asking for a missing name gives null and adds no member.
    if (!_object || !(*_object)[_name].isString() || (*_object)[_name].asString().empty())
        return std::nullopt;
    return (*_object)[_name].asString();
}

} // namespace

Players::Players(Store& _store) : m_store(_store)
{
    // The two keys of player_networks hold the linking rules: a player has at most one account in
    // a network, and an account belongs to at most one player.
    m_store.ensureSchema("CREATE TABLE IF NOT EXISTS player_networks (player INTEGER NOT NULL REFERENCES players(id),"
                         " network TEXT NOT NULL, network_id TEXT NOT NULL, PRIMARY KEY (player, network),"
                         " UNIQUE (network, network_id));"
                         "CREATE TABLE IF NOT EXISTS player_details (player INTEGER PRIMARY KEY REFERENCES players(id),"
                         " migrated INTEGER NOT NULL DEFAULT 0, public_data TEXT NOT NULL DEFAULT '{}');"
                         "CREATE TABLE IF NOT EXISTS graph_users (token TEXT PRIMARY KEY, id TEXT NOT NULL);"
                         "CREATE TABLE IF NOT EXISTS player_network_passwords (player INTEGER NOT NULL"
                         " REFERENCES players(id), network TEXT NOT NULL, hash TEXT NOT NULL,"
                         " PRIMARY KEY (player, network));");
}

std::optional<Players::NetworkId> Players::networkIdOf(const std::string& _type, const std::string& _credentials,
                                                       CredentialsProblem& _problem)
{
    // Set before the branches, so one that ends without an id reports Malformed unless it says
    // otherwise. It holds a value after success too, so it means something only when nothing is
    // returned.
    _problem = CredentialsProblem::Malformed;
    std::optional<std::string> id;
    std::optional<std::string> password;
    if (_type == "facebook") {
        // The credentials are a token here. One that is not in graph_users is Unknown, not
        // Malformed, as its form is not judged.
        id = graphUserOf(_credentials);
        _problem = CredentialsProblem::Unknown;
    } else if (_type == "gamecenter") {
        id = member(parseObject(_credentials), "playerId");
    } else if (_type == "zumelaccount") {
        const std::optional<Json::Value> account = parseObject(_credentials);
        id = member(account, "email");
        password = member(account, "password");
        // An email alone is not enough: this is the one network whose NetworkId carries a
        // password, and passwordMatches accepts a NetworkId without one.
        if (!password)
            return std::nullopt;
    } else if ((_type == "dummy" || _type == "google") && !_credentials.empty()) {
        id = _credentials;
    }
    if (!id)
        return std::nullopt;
    if (id->size() > limits::kNetworkIdBytes || (password && password->size() > limits::kPasswordBytes)) {
        _problem = CredentialsProblem::TooLong;
        return std::nullopt;
    }
    return NetworkId{_type, *id, password};
}

std::optional<int64_t> Players::playerOfNetwork(const NetworkId& _networkId)
{
    const auto rows = m_store.query("SELECT player FROM player_networks WHERE network = ? AND network_id = ?",
                                    {_networkId.network, _networkId.id});
    if (rows.empty())
        return std::nullopt;
    return std::stoll(*rows[0][0]);
}

bool Players::link(int64_t _player, const NetworkId& _networkId)
{
    // Hashed before the transaction: the hash takes a while and the store's lock is held throughout one.
    const std::optional<std::string> hash =
        _networkId.password ? std::optional<std::string>(hashPassword(*_networkId.password)) : std::nullopt;
    // Stays false when the transaction leaves early because another player owns the account.
    bool linked = false;
    m_store.transaction([&] {
        // Looked up inside the transaction, so the owner cannot change between this test and the
        // insert.
        const std::optional<int64_t> owner = playerOfNetwork(_networkId);
        if (owner && *owner != _player)
            return;
        const std::string player = std::to_string(_player);
        // Replaces the player's earlier account in this network: a player linked to dummy id "a"
        // who links "b" gives up "a", which is then free for others. After the test above, no
        // other player's row can be replaced.
        m_store.execute("INSERT OR REPLACE INTO player_networks (player, network, network_id) VALUES (?, ?, ?)",
                        {player, _networkId.network, _networkId.id});
        if (hash)
            m_store.execute("INSERT OR REPLACE INTO player_network_passwords (player, network, hash) VALUES (?, ?, ?)",
                            {player, _networkId.network, *hash});
        linked = true;
    });
    return linked;
}

bool Players::passwordMatches(int64_t _player, const NetworkId& _networkId)
{
    // Networks without passwords have nothing to compare. When one is given, a player with no
    // stored hash does not match.
    if (!_networkId.password)
        return true;
    const auto rows = m_store.query("SELECT hash FROM player_network_passwords WHERE player = ? AND network = ?",
                                    {std::to_string(_player), _networkId.network});
    return !rows.empty() && rows[0][0] && backend::passwordMatches(*_networkId.password, *rows[0][0]);
}

bool Players::exists(int64_t _player)
{
    return !m_store.query("SELECT 1 FROM players WHERE id = ?", {std::to_string(_player)}).empty();
}

std::optional<int64_t> Players::idOf(const std::string& _text)
{
    int64_t player = 0;
    // The whole text must be the number: "12" gives 12, while "", "12x", " 12" and "+12" give
    // nothing, as does a number too big for int64_t. A minus sign is accepted, so callers that
    // need a positive number test for it.
    const auto [end, error] = std::from_chars(_text.data(), _text.data() + _text.size(), player);
    return error == std::errc() && end == _text.data() + _text.size() ? std::optional<int64_t>(player)
                                                                       : std::nullopt;
}

Json::Value Players::toJson(int64_t _player, bool _forOwner)
{
    const std::string player = std::to_string(_player);
    Json::Value record(Json::objectValue);
    record["id"] = player;
    record["customerId"] = static_cast<Json::Int64>(_player);
    // Linked accounts and the migrated mark are for the owner; others see the ids and the public
    // data.
    if (_forOwner) {
        for (const auto& row :
             m_store.query("SELECT network, network_id FROM player_networks WHERE player = ?", {player})) {
            for (const NetworkKey& network : kNetworks) {
                if (*row[0] == network.network)
                    record[network.idKey] = *row[1];
            }
        }
    }
    // A player has no row here until setMigrated or setPublicData makes one; the values used
    // without it equal the column defaults.
    const auto details = m_store.query("SELECT migrated, public_data FROM player_details WHERE player = ?", {player});
    if (_forOwner)
        record["migrated"] = details.empty() ? 0 : std::stoi(*details[0][0]);
    record["data"] = Json::Value(Json::objectValue);
    record["data"]["public"] = details.empty() ? Json::Value(Json::objectValue) : *parseObject(*details[0][1]);
    return record;
}

void Players::setMigrated(int64_t _player)
{
    // Updates one column of a row that may exist, so the public data stays. INSERT OR REPLACE
    // would set it back to its default.
    m_store.execute("INSERT INTO player_details (player, migrated) VALUES (?, 1)"
                    " ON CONFLICT (player) DO UPDATE SET migrated = 1",
                    {std::to_string(_player)});
}

void Players::setPublicData(int64_t _player, const Json::Value& _data)
{
    // The data must be an object, since toJson reads it back as one. The migrated mark of an
    // existing row is left as it is.
    m_store.execute("INSERT INTO player_details (player, public_data) VALUES (?, ?)"
                    " ON CONFLICT (player) DO UPDATE SET public_data = excluded.public_data",
                    {std::to_string(_player), compactJson(_data)});
}

void Players::addGraphUser(const std::string& _token, const std::string& _id)
{
    // Adding a token again moves it to the new id.
    m_store.execute("INSERT OR REPLACE INTO graph_users (token, id) VALUES (?, ?)", {_token, _id});
}

std::optional<std::string> Players::graphUserOf(const std::string& _token)
{
    const auto rows = m_store.query("SELECT id FROM graph_users WHERE token = ?", {_token});
    if (rows.empty())
        return std::nullopt;
    return *rows[0][0];
}

} // namespace backend

/*
 * Creates players and sessions and issues, renews and checks their tokens, all as rows in the
 * store. A session row ties a refresh token to a player, and access token rows point to the
 * session, so looking up a player joins the two. startSession and refresh both get their access
 * token from issueAccessToken, which also prunes old ones. The store must be open before a Tokens
 * is built, since the constructor creates the tables.
 */
#include "backend/Tokens.h"

#include "backend/Limits.h"
#include "backend/Signing.h"

#include <chrono>
#include <ctime>

namespace backend {

namespace {

// randomHex writes two digits a byte, so a token is 48 characters long.
constexpr std::size_t kTokenBytes = 24;

// Whole seconds, for the players' creation time; token expiries use nowMillis instead, and the two
// units must not be mixed.
std::string now()
{
    return std::to_string(static_cast<int64_t>(std::time(nullptr)));
}

} // namespace

int64_t nowMillis()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

Tokens::Tokens(Store& _store) : m_store(_store)
{
    m_store.ensureSchema("CREATE TABLE IF NOT EXISTS players (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                         " created INTEGER NOT NULL);"
                         "CREATE TABLE IF NOT EXISTS sessions (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                         " player INTEGER NOT NULL REFERENCES players(id), refresh_token TEXT NOT NULL UNIQUE,"
                         " retired INTEGER NOT NULL DEFAULT 0);"
                         "CREATE TABLE IF NOT EXISTS access_tokens (token TEXT PRIMARY KEY,"
                         " session INTEGER NOT NULL REFERENCES sessions(id), expires INTEGER NOT NULL);");
}

int64_t Tokens::createPlayer()
{
    return m_store.execute("INSERT INTO players (created) VALUES (?)", {now()});
}

int64_t Tokens::playerCount()
{
    // COUNT(*) gives one row that is not null even for an empty table, so both indexes and the
    // dereference hold.
    return std::stoll(*m_store.query("SELECT COUNT(*) FROM players")[0][0]);
}

std::string Tokens::issueAccessToken(int64_t _session, int _lifetime)
{
    const std::string token = randomHex(kTokenBytes);
    const std::string session = std::to_string(_session);
    const int64_t now = nowMillis();
    m_store.transaction([&] {
        // Widened before multiplying, as an int would overflow past 2147483 seconds. A lifetime of
        // 3600 adds 3600000 ms; with 0 the expiry equals now, so the DELETE below removes the row
        // at once and the returned token is already unknown.
        m_store.execute("INSERT INTO access_tokens (token, session, expires) VALUES (?, ?, ?)",
                        {token, session, std::to_string(now + int64_t(_lifetime) * 1000)});
        // A client may still use the token it refreshed, so a few of the newest stay valid.
        m_store.execute("DELETE FROM access_tokens WHERE session = ? AND (expires <= ? OR token NOT IN"
                        " (SELECT token FROM access_tokens WHERE session = ? ORDER BY expires DESC, rowid DESC"
                        " LIMIT ?))",
                        {session, std::to_string(now), session, std::to_string(limits::kAccessTokensPerSession)});
    });
    return token;
}

Tokens::Issued Tokens::startSession(int64_t _player, int _lifetime)
{
    Issued issued;
    issued.player = _player;
    issued.refreshToken = randomHex(kTokenBytes);
    const std::string player = std::to_string(_player);
    m_store.transaction([&] {
        issued.session =
            m_store.execute("INSERT INTO sessions (player, refresh_token) VALUES (?, ?)", {player, issued.refreshToken});
        // The player's oldest sessions past the count end with their access tokens.
        const std::string older = "SELECT id FROM sessions WHERE player = ? AND id NOT IN"
                                  " (SELECT id FROM sessions WHERE player = ? ORDER BY id DESC LIMIT ?)";
        const std::vector<Store::Value> values{player, player, std::to_string(limits::kSessionsPerPlayer)};
        // Access tokens go first: both statements find the old sessions through the sessions
        // table, so after the second one the first would match nothing and leave its rows behind.
        m_store.execute("DELETE FROM access_tokens WHERE session IN (" + older + ")", values);
        m_store.execute("DELETE FROM sessions WHERE id IN (" + older + ")", values);
    });
    // Issued after the transaction has ended, because issueAccessToken begins its own and SQLite
    // does not nest them.
    issued.accessToken = issueAccessToken(issued.session, _lifetime);
    issued.lifetime = _lifetime;
    return issued;
}

std::optional<Tokens::Issued> Tokens::refresh(const std::string& _refreshToken, int _lifetime)
{
    const auto rows =
        m_store.query("SELECT id, player FROM sessions WHERE refresh_token = ? AND retired = 0", {_refreshToken});
    if (rows.empty())
        return std::nullopt;
    Issued issued;
    issued.session = std::stoll(*rows[0][0]);
    issued.player = std::stoll(*rows[0][1]);
    // The refresh token stays the same; a refresh adds an access token to the existing session.
    issued.refreshToken = _refreshToken;
    issued.accessToken = issueAccessToken(issued.session, _lifetime);
    issued.lifetime = _lifetime;
    return issued;
}

bool Tokens::retire(const std::string& _refreshToken)
{
    // Looked up first because execute returns a row id, not whether a row changed. Retiring a
    // token twice gives true both times, and access tokens already issued run on to their expiry.
    if (m_store.query("SELECT 1 FROM sessions WHERE refresh_token = ?", {_refreshToken}).empty())
        return false;
    m_store.execute("UPDATE sessions SET retired = 1 WHERE refresh_token = ?", {_refreshToken});
    return true;
}

std::optional<int64_t> Tokens::playerForAccessToken(const std::string& _accessToken)
{
    // The strict comparison matches the pruning in issueAccessToken: in the very millisecond of
    // its expiry a token no longer counts.
    const auto rows = m_store.query("SELECT sessions.player FROM access_tokens JOIN sessions"
                                    " ON sessions.id = access_tokens.session"
                                    " WHERE access_tokens.token = ? AND access_tokens.expires > ?",
                                    {_accessToken, std::to_string(nowMillis())});
    if (rows.empty())
        return std::nullopt;
    return std::stoll(*rows[0][0]);
}

} // namespace backend

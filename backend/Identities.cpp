/*
 * Keeps accounts and their access tokens in two tables of the store. An account is made by create,
 * gets access tokens from issue, and is found again through one of the lookups, which all build
 * their result in find. Lookups also return accounts marked deleted, so callers must check that
 * flag themselves. An Identity is a copy of its row: a later setPlayer or markDeleted does not
 * show in one already read.
 */
#include "backend/Identities.h"

#include "backend/Limits.h"

#include "backend/Signing.h"
#include "backend/Tokens.h"

#include <openssl/sha.h>


namespace backend {

namespace {

constexpr std::size_t kTokenBytes = 24;

// find reads these columns by position, so their order here and the indexes there must change
// together.
const char* const kColumns = "SELECT id, public_id, refresh_token, deleted, player FROM identities WHERE ";

// An absent text is stored as NULL because a UNIQUE column admits many NULLs but only one empty
// text. Otherwise a second anonymous account would clash with the first on its e-mail.
Store::Value optionalText(const std::string& _text)
{
    return _text.empty() ? Store::Value() : Store::Value(_text);
}

// The password's digest, salted with the identity's public id.
std::string passwordDigest(const std::string& _publicId, const std::string& _password)
{
    // The same password gives different digests for two accounts. Changing the public id or this
    // joined form would make the stored digests stop matching.
    const std::string text = _publicId + ":" + _password;
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    return base64Url(std::string(reinterpret_cast<const char*>(digest), sizeof(digest)));
}

} // namespace

Identities::Identities(Store& _store) : m_store(_store)
{
    m_store.ensureSchema("CREATE TABLE IF NOT EXISTS identities (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                         " public_id TEXT NOT NULL UNIQUE, refresh_token TEXT NOT NULL UNIQUE,"
                         " deleted INTEGER NOT NULL DEFAULT 0, player INTEGER REFERENCES players(id),"
                         " email TEXT UNIQUE, password TEXT, provider TEXT, user_id TEXT, UNIQUE (provider, user_id));"
                         "CREATE TABLE IF NOT EXISTS identity_access_tokens (token TEXT PRIMARY KEY,"
                         " identity INTEGER NOT NULL REFERENCES identities(id), expires INTEGER NOT NULL);");
}

Identities::Identity Identities::create(const std::string& _email, const std::string& _password,
                                        const std::string& _provider, const std::string& _userId)
{
    Identity identity;
    // The public id has to exist before the insert, since the password digest is computed from it.
    identity.publicId = randomHex(8);
    identity.refreshToken = randomHex(kTokenBytes);
    identity.id = m_store.execute("INSERT INTO identities (public_id, refresh_token, email, password, provider, user_id)"
                                  " VALUES (?, ?, ?, ?, ?, ?)",
                                  {identity.publicId, identity.refreshToken, optionalText(_email),
                                   _password.empty() ? Store::Value() : Store::Value(passwordDigest(identity.publicId, _password)), optionalText(_provider), optionalText(_userId)});
    return identity;
}

void Identities::markDeleted(int64_t _identity)
{
    // The row stays, so its e-mail and external user remain taken and its tokens still lead to it.
    m_store.execute("UPDATE identities SET deleted = 1 WHERE id = ?", {std::to_string(_identity)});
}

Identities::Issued Identities::issue(const Identity& _identity, int _lifetime)
{
    Issued issued;
    issued.accessToken = randomHex(kTokenBytes);
    // The refresh token is handed back unchanged; only the access token is new.
    issued.refreshToken = _identity.refreshToken;
    issued.lifetime = _lifetime;
    const std::string identity = std::to_string(_identity.id);
    const int64_t now = nowMillis();
    // The new token and the clearing of old ones are written together, so the table does not keep
    // growing with each issue.
    m_store.transaction([&] {
        // Expiry is in milliseconds and the lifetime in seconds: 3600 adds 3,600,000. Widening
        // before the multiplication avoids int overflow beyond 2,147,483 seconds.
        m_store.execute("INSERT INTO identity_access_tokens (token, identity, expires) VALUES (?, ?, ?)",
                        {issued.accessToken, identity, std::to_string(now + int64_t(_lifetime) * 1000)});
        // Expired tokens go, and so do those beyond the limit, counted from the latest expiry.
        // With a limit of 1, tokens expiring at 10, 20 and 30 and the time at 15, the first goes
        // as expired and the second as surplus.
        m_store.execute("DELETE FROM identity_access_tokens WHERE identity = ? AND (expires <= ? OR token NOT IN"
                        " (SELECT token FROM identity_access_tokens WHERE identity = ?"
                        " ORDER BY expires DESC, rowid DESC LIMIT ?))",
                        {identity, std::to_string(now), identity, std::to_string(limits::kAccessTokensPerIdentity)});
    });
    return issued;
}

std::optional<Identities::Identity> Identities::find(const std::string& _where, const std::string& _value)
{
    // _where becomes part of the SQL, so it must be fixed text with one "?"; the caller's value
    // goes in as a bound parameter.
    const auto rows = m_store.query(kColumns + _where, {_value});
    if (rows.empty())
        return std::nullopt;
    Identity identity;
    identity.id = std::stoll(*rows[0][0]);
    identity.publicId = *rows[0][1];
    identity.refreshToken = *rows[0][2];
    identity.deleted = *rows[0][3] != "0";
    // The player column is the only one read here that may be NULL, namely before migration; the
    // others are NOT NULL and are read directly.
    if (rows[0][4])
        identity.player = std::stoll(*rows[0][4]);
    return identity;
}

std::optional<Identities::Identity> Identities::byRefreshToken(const std::string& _refreshToken)
{
    return find("refresh_token = ?", _refreshToken);
}

std::optional<Identities::Identity> Identities::byAccessToken(const std::string& _accessToken)
{
    // A token expiring exactly now no longer counts, which agrees with the "expires <= ?" that
    // issue deletes by.
    const auto rows = m_store.query("SELECT identity FROM identity_access_tokens WHERE token = ? AND expires > ?",
                                    {_accessToken, std::to_string(nowMillis())});
    if (rows.empty())
        return std::nullopt;
    return find("id = ?", *rows[0][0]);
}

std::optional<Identities::Identity> Identities::byPublicId(const std::string& _publicId)
{
    return find("public_id = ?", _publicId);
}

std::optional<Identities::Identity> Identities::byExternalUser(const std::string& _provider, const std::string& _userId)
{
    const auto rows =
        m_store.query("SELECT id FROM identities WHERE provider = ? AND user_id = ?", {_provider, _userId});
    if (rows.empty())
        return std::nullopt;
    return find("id = ?", *rows[0][0]);
}

std::optional<Identities::Identity> Identities::byEmail(const std::string& _email)
{
    return find("email = ?", _email);
}

bool Identities::passwordMatches(const Identity& _identity, const std::string& _password)
{
    const auto rows = m_store.query("SELECT password FROM identities WHERE id = ?", {std::to_string(_identity.id)});
    // Accounts without a password hold NULL and match nothing. The checks run in this order so
    // that a missing row or value is not read.
    return !rows.empty() && rows[0][0] && equalInConstantTime(*rows[0][0], passwordDigest(_identity.publicId, _password));
}

void Identities::setPlayer(int64_t _identity, int64_t _player)
{
    m_store.execute("UPDATE identities SET player = ? WHERE id = ?",
                    {std::to_string(_player), std::to_string(_identity)});
}

} // namespace backend

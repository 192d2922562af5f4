// The social graph's routes under "/v2.9/" that the game's social network calls,
// the users' pictures, the apps' pages (which the game's Like opens), and the control
// calls that give graph users friends and app requests. Requests carry the user's token
// as "access_token"; an unknown or expired token is answered 401.
#include "backend/EndpointSets.h"
#include "backend/Endpoints.h"
#include "backend/LocalBackend.h"
#include "backend/Players.h"
#include "backend/DrawnPictures.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace backend {

namespace {

// Holds until the settings route has stored a "pageSize".
constexpr int kDefaultPageSize = 25;
// The error text of the settings route repeats this number, so the two must change together.
constexpr int kLargestPageSize = 1000;
// As many as backend/CMakeLists.txt draws.
constexpr int kPortraits = 6;

// Seconds are the unit of both "expires" and "created". The wall clock keeps stored times
// comparable after a restart, which a steady clock would not.
int64_t nowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The growing "position" gives a user's friends their order, and the UNIQUE pair keeps a friend
// from being listed twice. "graph_settings" holds numbers by name, so a new setting needs no new
// table.
void ensureGraphSchema(Store& _store)
{
    _store.ensureSchema("CREATE TABLE IF NOT EXISTS graph_profiles (id TEXT PRIMARY KEY, name TEXT NOT NULL,"
                        " first_name TEXT NOT NULL, last_name TEXT NOT NULL, app_user INTEGER NOT NULL);"
                        "CREATE TABLE IF NOT EXISTS graph_token_expiry (token TEXT PRIMARY KEY, expires INTEGER NOT NULL);"
                        "CREATE TABLE IF NOT EXISTS graph_friends (position INTEGER PRIMARY KEY AUTOINCREMENT,"
                        " user_id TEXT NOT NULL, friend_id TEXT NOT NULL, UNIQUE (user_id, friend_id));"
                        "CREATE TABLE IF NOT EXISTS graph_app_requests (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                        " to_id TEXT NOT NULL, from_id TEXT NOT NULL, message TEXT NOT NULL, data TEXT NOT NULL,"
                        " created INTEGER NOT NULL);"
                        "CREATE TABLE IF NOT EXISTS graph_settings (name TEXT PRIMARY KEY, value INTEGER NOT NULL);");
}

// The user of the request's token; answers 401 itself for an unknown or expired one.
std::optional<std::string> graphUser(Exchange& _exchange)
{
    const std::string token = _exchange.request.get_param_value("access_token");
    std::optional<std::string> user = _exchange.backend.players().graphUserOf(token);
    // A token without a row here has no expiry of its own and lasts for as long as the players
    // know it.
    const auto expiry =
        _exchange.backend.store().query("SELECT expires FROM graph_token_expiry WHERE token = ?", {token});
    // The comparison includes the present second, so a token stored with "expiresIn" 0 is refused
    // at once. No row is deleted: storing a later expiry makes the token good again.
    if (user && !expiry.empty() && std::stoll(*expiry[0][0]) <= nowSeconds())
        user.reset();
    if (!user) {
        Json::Value body(Json::objectValue);
        body["error"]["message"] = "Invalid OAuth access token.";
        body["error"]["type"] = "OAuthException";
        body["error"]["code"] = 190;
        _exchange.reply(401, body);
    }
    // When this is empty the 401 is already written, so callers return without replying.
    return user;
}

// {"id", "name", "first_name", "last_name", "name_format"} of a graph user, and
// whether the user plays the game.
Json::Value profileOf(Store& _store, const std::string& _id, bool* _appUser = nullptr)
{
    Json::Value profile(Json::objectValue);
    profile["id"] = _id;
    const auto rows =
        _store.query("SELECT name, first_name, last_name, app_user FROM graph_profiles WHERE id = ?", {_id});
    // A user without a stored profile still gets a full answer: id "42" becomes "Player 42", with
    // the first name "Player" and the last name "42".
    profile["name"] = rows.empty() ? "Player " + _id : *rows[0][0];
    profile["first_name"] = rows.empty() ? "Player" : *rows[0][1];
    profile["last_name"] = rows.empty() ? _id : *rows[0][2];
    profile["name_format"] = "{first} {last}";
    // Users without a profile count as playing the game; only a stored 0 says otherwise.
    if (_appUser != nullptr)
        *_appUser = rows.empty() || *rows[0][3] != "0";
    return profile;
}

// Read from the store at each request, so a changed setting takes effect with the next page asked
// for.
int pageSize(Store& _store)
{
    const auto rows = _store.query("SELECT value FROM graph_settings WHERE name = 'pageSize'");
    // The settings route stores only 1 to 1000, so the number needs no further check here.
    return rows.empty() ? kDefaultPageSize : std::atoi(rows[0][0]->c_str());
}

std::string percentEncode(const std::string& _text)
{
    std::string encoded;
    // The bytes must be unsigned: isalnum is undefined for negative values, and "%02X" would print
    // a negative one with more than two digits.
    for (const unsigned char c : _text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            // Room for "%", two hex digits and the closing zero. A space becomes "%20".
            char escape[4];
            std::snprintf(escape, sizeof(escape), "%%%02X", c);
            encoded += escape;
        }
    }
    return encoded;
}

// The address of the page at _offset: the request's own with that offset.
std::string pageAddress(Exchange& _exchange, int _offset)
{
    std::string query;
    // The other parameters are kept, the access token among them, so the next page can be fetched
    // with this address alone. The old offset is left out, or the address would carry two. The
    // parameters arrive decoded and must be encoded again.
    for (const auto& [name, value] : _exchange.request.params) {
        if (name != "offset")
            query += percentEncode(name) + "=" + percentEncode(value) + "&";
    }
    return _exchange.backend.baseUrl() + _exchange.request.path + "?" + query + "offset=" + std::to_string(_offset);
}

// Answers one page of the user's friends in the order they were added. With 60 friends and a page
// size of 25, the offsets 0 and 25 give full pages with a "next" address, and offset 50 gives the
// last 10 without one.
void answerFriends(Exchange& _exchange)
{
    const std::optional<std::string> user = graphUser(_exchange);
    if (!user)
        return;
    Store& store = _exchange.backend.store();
    const int size = pageSize(store);
    // A missing or unreadable offset counts as 0, and a negative one is raised to 0 before it is
    // turned into an unsigned index.
    const int offset = std::max(0, std::atoi(_exchange.request.get_param_value("offset").c_str()));
    const auto friends =
        store.query("SELECT friend_id FROM graph_friends WHERE user_id = ? ORDER BY position", {*user});
    Json::Value answer(Json::objectValue);
    Json::Value& data = answer["data"] = Json::Value(Json::arrayValue);
    // An offset past the end skips the loop: the answer is then an empty "data" with the full
    // total.
    for (std::size_t i = std::size_t(offset); i < friends.size() && i < std::size_t(offset) + std::size_t(size); ++i) {
        bool appUser = true;
        Json::Value entry = profileOf(store, *friends[i][0], &appUser);
        // The member is present only for friends who play the game; for others it is left out, not
        // set to false.
        if (appUser)
            entry["installed"] = true;
        data.append(entry);
    }
    answer["summary"]["total_count"] = Json::UInt64(friends.size());
    // The sum is made in size_t, so a huge offset cannot overflow here. Inside the branch the sum
    // is below the number of friends, which keeps the int sum passed on in range as well.
    if (std::size_t(offset) + std::size_t(size) < friends.size())
        answer["paging"]["next"] = pageAddress(_exchange, offset + size);
    _exchange.reply(200, answer);
}

// Answers all requests waiting for the user at once, oldest first and without paging. Reading does
// not remove them; that takes a DELETE on the same path.
void answerAppRequests(Exchange& _exchange)
{
    const std::optional<std::string> user = graphUser(_exchange);
    if (!user)
        return;
    Store& store = _exchange.backend.store();
    Json::Value answer(Json::objectValue);
    Json::Value& data = answer["data"] = Json::Value(Json::arrayValue);
    for (const Store::Row& row :
         store.query("SELECT id, from_id, message, data, created FROM graph_app_requests WHERE to_id = ? ORDER BY id",
                     {*user})) {
        Json::Value request(Json::objectValue);
        request["id"] = *row[0];
        // Names are looked up at reading time, so a profile stored after the request was made
        // still shows up in it.
        const Json::Value from = profileOf(store, *row[1]);
        request["from"]["id"] = from["id"];
        request["from"]["name"] = from["name"];
        const Json::Value to = profileOf(store, *user);
        request["to"]["id"] = to["id"];
        request["to"]["name"] = to["name"];
        request["message"] = *row[2];
        request["data"] = *row[3];
        request["created_time"] = Json::Int64(std::stoll(*row[4]));
        data.append(request);
    }
    _exchange.reply(200, answer);
}

// Deletes the user's requests named by "ids" (comma-separated), or all of them.
void deleteAppRequests(Exchange& _exchange)
{
    const std::optional<std::string> user = graphUser(_exchange);
    if (!user)
        return;
    Store& store = _exchange.backend.store();
    const std::string ids = _exchange.request.get_param_value("ids");
    if (ids.empty()) {
        // The condition on "to_id", here and below, limits the deletion to requests sent to the
        // token's own user.
        store.execute("DELETE FROM graph_app_requests WHERE to_id = ?", {*user});
    } else {
        // For "12,15" start goes 0, 3, 6: the first round takes "12", the second finds no comma
        // and takes "15" up to the end, and 6 is past the size of 5. The min turns npos into the
        // end of the text. An empty piece, as after a trailing comma, matches no row.
        for (std::size_t start = 0; start <= ids.size();) {
            const std::size_t comma = std::min(ids.find(',', start), ids.size());
            store.execute("DELETE FROM graph_app_requests WHERE to_id = ? AND id = ?",
                          {*user, ids.substr(start, comma - start)});
            start = comma + 1;
        }
    }
    // Success is also answered when no row matched, so deleting the same request twice is no
    // error.
    Json::Value answer(Json::objectValue);
    answer["success"] = true;
    _exchange.reply(200, answer);
}

// A drawn portrait, the same one for a user every time.
std::string pictureOf(const std::string& _id)
{
    // An FNV-1a hash written out here, because std::hash may differ between libraries and would
    // then change a user's portrait. The unsigned 32-bit type makes the multiplication wrap as the
    // hash needs. The remainder picks one of "avatar-0" to "avatar-5".
    uint32_t hash = 2166136261u;
    for (const unsigned char c : _id)
        hash = (hash ^ c) * 16777619u;
    return std::string(drawnPicture("avatar-" + std::to_string(hash % kPortraits)));
}

// A user counts as known with an account, with a profile, or merely as somebody's friend, so every
// listed friend has a picture. The table "graph_users" is not among those ensureGraphSchema makes
// and must exist before this runs.
bool isGraphUser(Store& _store, const std::string& _id)
{
    return !_store.query("SELECT 1 FROM graph_users WHERE id = ? UNION SELECT 1 FROM graph_profiles WHERE id = ?"
                         " UNION SELECT 1 FROM graph_friends WHERE friend_id = ?",
                         {_id, _id, _id})
                .empty();
}

// Reads a required text member. On a missing, empty or non-text one it writes the 400 itself, so
// the caller only has to return.
std::optional<std::string> textMember(Exchange& _exchange, const Json::Value& _body, const char* _name)
{
    if (!_body[_name].isString() || _body[_name].asString().empty()) {
        _exchange.replyError(400, std::string("\"") + _name + "\" must be a non-empty text");
        return std::nullopt;
    }
    return _body[_name].asString();
}

void addGraphControlEndpoints(Endpoints& _endpoints)
{
    // {"name", "first_name", "last_name", "app_user"}: the names of a graph user.
    _endpoints.controlPut("/_control/graph/profiles/([^/]+)", [](Exchange& _exchange) {
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        const std::string id = _exchange.request.matches[1];
        // The whole row is replaced, so members left out fall back to defaults instead of keeping
        // earlier values. An empty object for id "7" stores "Player 7", empty first and last
        // names, and a user who plays the game.
        _exchange.backend.store().execute(
            "INSERT OR REPLACE INTO graph_profiles (id, name, first_name, last_name, app_user) VALUES (?, ?, ?, ?, ?)",
            {id, body->get("name", "Player " + id).asString(), body->get("first_name", "").asString(),
             body->get("last_name", "").asString(), body->get("app_user", true).asBool() ? "1" : "0"});
        _exchange.response.status = 204;
    });
    // {"user", "friend"}: the friend joins the end of the user's list.
    _endpoints.controlPost("/_control/graph/friends", [](Exchange& _exchange) {
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        const std::optional<std::string> user = textMember(_exchange, *body, "user");
        // The second member is checked only when the first was good, so a body lacking both gets
        // one error, about "user".
        const std::optional<std::string> friendId = user ? textMember(_exchange, *body, "friend") : std::nullopt;
        if (!friendId)
            return;
        // A repeated pair is ignored and keeps its place in the list. The friendship goes one way:
        // the friend's own list is not changed.
        _exchange.backend.store().execute("INSERT OR IGNORE INTO graph_friends (user_id, friend_id) VALUES (?, ?)",
                                          {*user, *friendId});
        _exchange.response.status = 204;
    });
    // {"to", "from", "message", "data"} → {"id"}: an app request waiting for "to".
    _endpoints.controlPost("/_control/graph/apprequests", [](Exchange& _exchange) {
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        const std::optional<std::string> to = textMember(_exchange, *body, "to");
        const std::optional<std::string> from = to ? textMember(_exchange, *body, "from") : std::nullopt;
        if (!from)
            return;
        // The row id that comes back is the one the game later sees in its list and names in "ids"
        // to delete the request.
        const int64_t id = _exchange.backend.store().execute(
            "INSERT INTO graph_app_requests (to_id, from_id, message, data, created) VALUES (?, ?, ?, ?, ?)",
            {*to, *from, body->get("message", "").asString(), body->get("data", "").asString(),
             std::to_string(nowSeconds())});
        Json::Value answer(Json::objectValue);
        answer["id"] = std::to_string(id);
        _exchange.reply(200, answer);
    });
    // {"token", "expiresIn"}: the token expires that many seconds from now (0 or less: at once).
    _endpoints.controlPut("/_control/graph/tokens", [](Exchange& _exchange) {
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        const std::optional<std::string> token = textMember(_exchange, *body, "token");
        if (!token)
            return;
        // Checked before asInt64, which throws on a text or an object.
        if (!(*body)["expiresIn"].isInt64()) {
            _exchange.replyError(400, "\"expiresIn\" must be a number of seconds");
            return;
        }
        // The token need not be known. A row for an unknown one changes nothing, since graphUser
        // also needs a user for it.
        _exchange.backend.store().execute(
            "INSERT OR REPLACE INTO graph_token_expiry (token, expires) VALUES (?, ?)",
            {*token, std::to_string(nowSeconds() + (*body)["expiresIn"].asInt64())});
        _exchange.response.status = 204;
    });
    // {"pageSize"}: friends per page, 1 to 1000.
    _endpoints.controlPut("/_control/graph/settings", [](Exchange& _exchange) {
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        const Json::Value& size = (*body)["pageSize"];
        // The order matters, as asInt throws on anything but a number in range. A size of 0 must
        // not get in: the "next" address would then point at the same page for ever.
        if (!size.isInt() || size.asInt() < 1 || size.asInt() > kLargestPageSize) {
            _exchange.replyError(400, "\"pageSize\" must be a number from 1 to 1000");
            return;
        }
        _exchange.backend.store().execute("INSERT OR REPLACE INTO graph_settings (name, value) VALUES ('pageSize', ?)",
                                          {std::to_string(size.asInt())});
        _exchange.response.status = 204;
    });
}

} // namespace

void addGraphEndpoints(Endpoints& _endpoints)
{
    // Runs before the routes are added, so their queries find the tables.
    ensureGraphSchema(_endpoints.backend().store());
    _endpoints.get("/v2.9/me", [](Exchange& _exchange) {
        // No else is needed: graphUser has already answered 401.
        if (const std::optional<std::string> user = graphUser(_exchange))
            _exchange.reply(200, profileOf(_exchange.backend.store(), *user));
    });
    _endpoints.get("/v2.9/me/friends", answerFriends);
    _endpoints.get("/v2.9/me/apprequests", answerAppRequests);
    _endpoints.del("/v2.9/me/apprequests", deleteAppRequests);
    // Needs no token. The id is a single path segment, so the "/v2.9/" routes do not match here.
    _endpoints.get("/([^/]+)/picture", [](Exchange& _exchange) {
        const std::string id = _exchange.request.matches[1];
        if (!isGraphUser(_exchange.backend.store(), id)) {
            _exchange.replyError(404, "no such graph user");
            return;
        }
        _exchange.response.status = 200;
        _exchange.response.set_content(pictureOf(id), "image/png");
    });
    // An app's page on the network: the id is the app's own name, letters and digits only, so it
    // goes into the page as it stands.
    _endpoints.get("/pages/([a-z0-9]{1,40})", [](Exchange& _exchange) {
        std::string name = _exchange.request.matches[1];
        // The pattern asks for at least one character, so name[0] exists. "abc1" becomes "Abc1",
        // and a leading digit stays as it is.
        name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
        _exchange.response.status = 200;
        _exchange.response.set_content(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width\">"
            "<title>"
                + name + "</title></head><body style=\"font-family:sans-serif;margin:16px\"><h1>" + name
                + "</h1><p>Thank you for liking " + name
                + "!</p><p>New levels and events are told here first.</p>"
                  "</body></html>",
            "text/html; charset=utf-8");
    });
    addGraphControlEndpoints(_endpoints);
}

} // namespace backend

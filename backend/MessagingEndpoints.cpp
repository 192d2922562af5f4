/*
 * Gives each player a mailbox over HTTP: a message is posted to an actor, and its owner lists or
 * deletes what is there. One route takes the three methods, and serveActor sits behind it: it logs
 * the request, works out the actor, compares the Node-Key header with the actor's row and hands on
 * to tell, list or remove. Cursors come from one autoincrement column that the mailboxes share, so
 * they grow within a mailbox but leave gaps. The control routes work on the same tables and the
 * same request log, to set up and read back a test.
 */
#include "backend/EndpointSets.h"
#include "backend/LocalBackend.h"
#include "backend/Players.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>

namespace backend {

namespace {

// actor/u is the token's own player, actor/u-<id> player <id>; the last segment,
// when there is one, names where a listing starts: "unread" or a cursor.
const char* const kActorRoute = R"(/messaging/1\.0/actor/u(?:-([^/]+))?/message(?:/([^/]+))?)";
// Cannot be taken for a cursor, since cursor texts begin with "c".
const char* const kUnreadNode = "unread";

// What the latest actor requests carried, for tests to read back.
struct RequestLog {
    // Guards the array below. The control routes read and clear the array directly, so they take
    // this lock themselves.
    std::mutex mutex;
    Json::Value requests = Json::Value(Json::arrayValue);

    // Builds the entry before taking the lock, so requests served at once wait for each other only
    // while the array changes.
    void add(const httplib::Request& _request)
    {
        Json::Value entry(Json::objectValue);
        entry["method"] = _request.method;
        entry["path"] = _request.path;
        // The query is cut from the raw target, so it is logged as it was sent: "/a?amount=5"
        // gives "amount=5", and a target without "?" gives an empty text.
        const std::size_t question = _request.target.find('?');
        entry["query"] = question == std::string::npos ? "" : _request.target.substr(question + 1);
        // Null when the header is absent, so a test can tell that from a header sent empty.
        entry["nodeKey"] = _request.has_header("Node-Key") ? Json::Value(_request.get_header_value("Node-Key"))
                                                           : Json::Value();
        entry["contentType"] = _request.get_header_value("Content-Type");
        entry["body"] = _request.body.substr(0, limits::kMessagingLoggedBodyBytes);
        std::lock_guard lock(mutex);
        // Makes room before appending: the oldest entry goes first and the rest keep their order,
        // so the log does not grow past its limit.
        if (requests.size() >= Json::ArrayIndex(limits::kMessagingLoggedRequests)) {
            Json::Value dropped;
            requests.removeIndex(0, &dropped);
        }
        requests.append(entry);
    }
};

// The public form of a position, 12 giving "c12"; numberAfter reads it back.
std::string cursorText(int64_t _cursor)
{
    return "c" + std::to_string(_cursor);
}

// The same number as the message's cursor under another prefix: message 12 is "m12" and its
// position "c12". The prefix keeps one from being accepted where the other is due.
std::string messageIdText(int64_t _cursor)
{
    return "m" + std::to_string(_cursor);
}

// The number after the prefix of a cursor or message id; nothing for other texts.
std::optional<int64_t> numberAfter(char _prefix, const std::string& _text)
{
    // A prefix with nothing behind it is refused too. With prefix 'c', "c12" gives 12, while "c"
    // and "m12" give nothing.
    if (_text.size() < 2 || _text[0] != _prefix)
        return std::nullopt;
    return Players::idOf(_text.substr(1));
}

// Wall clock time, for the timestamp member only. The order of messages rests on their cursors, so
// a clock set back does not reorder a mailbox.
int64_t nowMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The actor's row, made on first use: where it lives and how far its owner has read.
struct Actor {
    // What a request must send as Node-Key to be served; it changes through the control route.
    std::string node;
    // The cursor of the last message an "unread" listing returned. It starts at 0, below the first
    // cursor, so a new actor has its whole mailbox unread.
    int64_t readCursor;
};

// The insert does nothing when the row is there, so a node or read mark already set survives. A
// new row takes both from the column defaults, and the query then has a row to read.
Actor actorOf(Store& _store, int64_t _player)
{
    _store.execute("INSERT OR IGNORE INTO messaging_actors (actor) VALUES (?)", {std::to_string(_player)});
    const auto rows =
        _store.query("SELECT node, read_cursor FROM messaging_actors WHERE actor = ?", {std::to_string(_player)});
    return {*rows[0][0], std::stoll(*rows[0][1])};
}

// Stores the message object for the actor; its cursor.
int64_t putMessage(Store& _store, int64_t _actor, const Json::Value& _message)
{
    // The value returned for the insert is taken as the new row's cursor, which is the table's
    // autoincrement key.
    return _store.execute("INSERT INTO messaging_messages (actor, message) VALUES (?, ?)",
                          {std::to_string(_actor), compactJson(_message)});
}

// Turns a row of (cursor, message) into a listing's element. The id is added here because it
// follows from the cursor, which is known only once the message is stored; it replaces an "id"
// member the stored message may carry.
Json::Value listed(const Store::Row& _row)
{
    const int64_t cursor = std::stoll(*_row[0]);
    Json::Value element(Json::objectValue);
    element["cursor"] = cursorText(cursor);
    element["message"] = parseJson(*_row[1]).value_or(Json::Value(Json::objectValue));
    element["message"]["id"] = messageIdText(cursor);
    return element;
}

// Counts one more message of the sender to the actor today; false when the day's are used up.
bool countMessage(Exchange& _exchange, int64_t _from, int64_t _actor)
{
    // On day 100 the deletion drops the sender's rows up to day 98 and keeps 99. The insert then
    // starts the count at 1, or raises the one there while it is below the limit. At the limit the
    // update's condition fails, no row is returned, and the empty result means refused: with a
    // limit of 3, the fourth message finds count 3 and changes nothing.
    const int64_t day = serverDay(_exchange.backend.settings());
    // The sender's counts of days gone by count no more (the day before stays, for a clock moved back).
    _exchange.backend.store().execute("DELETE FROM messaging_sent WHERE sender = ? AND day < ?",
                                      {std::to_string(_from), std::to_string(day - 1)});
    // One statement, so messages sent at once cannot pass the limit together.
    return !_exchange.backend.store()
                .query("INSERT INTO messaging_sent (sender, actor, day, count) VALUES (?, ?, ?, 1)"
                       " ON CONFLICT (sender, actor, day) DO UPDATE SET count = count + 1 WHERE count < ?"
                       " RETURNING count",
                       {std::to_string(_from), std::to_string(_actor), std::to_string(day),
                        std::to_string(limits::kMessagesPerSenderADay)})
                .empty();
}

// A text posted to the actor's mailbox, from the token's player.
void tell(Exchange& _exchange, int64_t _from, int64_t _actor)
{
    // A post names no place in the listing, so a last segment is an error. Only the start of the
    // content type is compared, which lets "text/plain; charset=utf-8" through.
    if (_exchange.request.matches[2].matched || _exchange.request.body.empty() ||
        _exchange.request.get_header_value("Content-Type").rfind("text/plain", 0) != 0) {
        _exchange.replyError(400, "a message is a text/plain body posted to actor/<a>/message");
        return;
    }
    // Comes after the format check, so a malformed post does not use up the day's count. It comes
    // before the mailbox check, so a post answered with 507 has been counted.
    if (!countMessage(_exchange, _from, _actor)) {
        _exchange.replyError(429, "at most " + std::to_string(limits::kMessagesPerSenderADay)
                                      + " messages a day to one actor");
        return;
    }
    // "from" is the bare player id; "sender" has the form the route takes after "actor/", so an
    // answer can be posted to it.
    Json::Value message(Json::objectValue);
    message["class"] = "text";
    message["from"] = std::to_string(_from);
    message["sender"] = "u-" + std::to_string(_from);
    message["content"] = _exchange.request.body;
    message["timestamp"] = static_cast<Json::Int64>(nowMilliseconds());
    Store& store = _exchange.backend.store();
    // Carries the outcome out of the transaction: still empty afterwards means the message did not
    // fit.
    std::optional<int64_t> cursor;
    // The mailbox's size and the write under one lock, so messages at once cannot pass the bound together.
    store.transaction([&] {
        // The cast makes LENGTH count bytes instead of characters, to match the size of the text
        // added below. SUM over an empty mailbox is null, hence the COALESCE to 0.
        const auto held = store.query("SELECT COUNT(*), COALESCE(SUM(LENGTH(CAST(message AS BLOB))), 0)"
                                      " FROM messaging_messages WHERE actor = ?",
                                      {std::to_string(_actor)});
        // The same compact text putMessage stores, so the bytes counted are the bytes written. The
        // total may reach the byte limit exactly: with 900 of 1000 bytes held, a text of 100 fits
        // and one of 101 does not.
        const std::string text = compactJson(message);
        if (std::stoll(held[0][0].value_or("0")) < limits::kMailboxMessages
            && std::stoll(held[0][1].value_or("0")) + int64_t(text.size()) <= limits::kMailboxBytes)
            cursor = putMessage(store, _actor, message);
    });
    if (!cursor) {
        _exchange.replyError(507, "the mailbox is full: at most " + std::to_string(limits::kMailboxMessages)
                                      + " messages and " + std::to_string(limits::kMailboxBytes) + " bytes");
        return;
    }
    Json::Value answer(Json::objectValue);
    answer["id"] = messageIdText(*cursor);
    _exchange.reply(202, answer);
}

// Lists from the node: "unread" from the owner's read mark on (and moves the mark),
// a cursor after or (backwards) before it, none from the start or the end.
void list(Exchange& _exchange, int64_t _actor, const Actor& _state)
{
    const httplib::Request& request = _exchange.request;
    const std::string node = request.matches[2].matched ? request.matches[2].str() : "";
    const bool backwards = request.get_param_value("backwards") == "true";
    // A listing is a page at most; the next one goes on from its last cursor (or the read mark).
    int64_t amount = limits::kMailboxPage;
    if (request.has_param("amount")) {
        // The text must be a number as a whole, so "5x" is refused. The parser accepts a minus
        // sign, which is why the sign is tested here.
        const std::optional<int64_t> asked = Players::idOf(request.get_param_value("amount"));
        if (!asked || *asked <= 0) {
            _exchange.replyError(400, "amount is a whole number above 0");
            return;
        }
        // An amount above the page size is cut down to it, not refused, so a client must not take
        // a shorter page for the end of the mailbox.
        amount = std::min(*asked, limits::kMailboxPage);
    }
    Store& store = _exchange.backend.store();
    const std::string actor = std::to_string(_actor);
    // Cursors start at 1, so a forward listing without a node begins at the first message.
    int64_t from = 0;
    if (node == kUnreadNode) {
        if (backwards) {
            _exchange.replyError(400, "unread messages are read forwards");
            return;
        }
        // The mark was read when the request came in; the rows after it are what the owner has not
        // been given yet.
        from = _state.readCursor;
    } else if (!node.empty()) {
        const std::optional<int64_t> cursor = numberAfter('c', node);
        if (!cursor) {
            _exchange.replyError(400, "the node is \"unread\" or a cursor");
            return;
        }
        // The largest cursor the mailbox holds now, 0 when it is empty. With 12 the newest, "c12"
        // is accepted and finds nothing newer, while "c13" is answered 205.
        const auto last = store.query("SELECT COALESCE(MAX(cursor), 0) FROM messaging_messages WHERE actor = ?", {actor});
        if (*cursor > std::stoll(*last[0][0])) {
            _exchange.response.status = 205; // a position this mailbox never had: start over
            return;
        }
        from = *cursor;
    }
    std::vector<Store::Row> rows;
    if (!backwards) {
        rows = store.query("SELECT cursor, message FROM messaging_messages WHERE actor = ? AND cursor > ?"
                           " ORDER BY cursor LIMIT ?",
                           {actor, std::to_string(from), std::to_string(amount)});
    } else {
        // Without a node a backward listing starts at the end, so the bound must lie above every
        // cursor; the 0 in from would match nothing.
        const std::string before = node.empty() ? std::to_string(INT64_MAX) : std::to_string(from);
        // The inner query takes the nearest messages before the bound, the outer one puts them
        // back in rising order. With cursors 3, 5, 8 and 9, a bound of 9 and an amount of 2, it
        // picks 8 and 5 and lists 5, 8.
        rows = store.query("SELECT cursor, message FROM (SELECT cursor, message FROM messaging_messages"
                           " WHERE actor = ? AND cursor < ? ORDER BY cursor DESC LIMIT ?) ORDER BY cursor",
                           {actor, before, std::to_string(amount)});
    }
    // Nothing to list is a 204 without a body. Returning here also keeps rows.back() below from
    // being called on an empty vector.
    if (rows.empty()) {
        _exchange.response.status = 204;
        return;
    }
    // The mark moves to the last message of this page, not to the end of the mailbox, so the next
    // "unread" request goes on with what did not fit. The messages stay stored and can still be
    // listed by cursor.
    if (node == kUnreadNode)
        store.execute("UPDATE messaging_actors SET read_cursor = ? WHERE actor = ?", {*rows.back()[0], actor});
    Json::Value answer(Json::objectValue);
    answer["messages"] = Json::Value(Json::arrayValue);
    for (const Store::Row& row : rows)
        answer["messages"].append(listed(row));
    _exchange.reply(200, answer);
}

void remove(Exchange& _exchange, int64_t _actor)
{
    // A missing id parameter reads as an empty text and ends in the same 400 as a malformed one.
    const std::optional<int64_t> cursor = numberAfter('m', _exchange.request.get_param_value("id"));
    if (_exchange.request.matches[2].matched || !cursor) {
        _exchange.replyError(400, "a deletion is actor/<a>/message?id=<message id>");
        return;
    }
    Store& store = _exchange.backend.store();
    // The actor belongs in the condition because mailboxes share one run of cursors: the id of a
    // message in another mailbox is answered 404 and deletes nothing.
    const std::vector<Store::Value> where{std::to_string(*cursor), std::to_string(_actor)};
    if (store.query("SELECT cursor FROM messaging_messages WHERE cursor = ? AND actor = ?", where).empty()) {
        _exchange.replyError(404, "no such message");
        return;
    }
    store.execute("DELETE FROM messaging_messages WHERE cursor = ? AND actor = ?", where);
    _exchange.reply(200, Json::Value(Json::objectValue));
}

void serveActor(Exchange& _exchange, int64_t _player, RequestLog& _log)
{
    const httplib::Request& request = _exchange.request;
    // Logged before the checks, so requests refused below can be read back as well.
    _log.add(request);
    int64_t actor = _player;
    // Without an id in the path the actor is the token's player. A named one must exist before
    // actorOf is reached, which would otherwise make a row for it.
    if (request.matches[1].matched) {
        const std::optional<int64_t> other = Players::idOf(request.matches[1].str());
        if (!other || !_exchange.backend.players().exists(*other)) {
            _exchange.replyError(404, "no such actor");
            return;
        }
        actor = *other;
    }
    if (!request.has_header("Node-Key")) {
        _exchange.replyError(400, "the Node-Key header is missing");
        return;
    }
    // Read once for the request: the node is compared here and list starts from this same read
    // mark.
    const Actor state = actorOf(_exchange.backend.store(), actor);
    // The 410 names the current node, so the client can repeat the request with the right key.
    if (request.get_header_value("Node-Key") != state.node) {
        Json::Value moved(Json::objectValue);
        moved["node"] = state.node;
        _exchange.reply(410, moved);
        return;
    }
    // Stands before the ownership test because players may post to each other's mailboxes; reading
    // and deleting are the owner's alone.
    if (request.method == "POST") {
        tell(_exchange, _player, actor);
        return;
    }
    if (actor != _player) {
        _exchange.replyError(403, "only the owner reads or deletes an actor's messages");
        return;
    }
    if (request.method == "GET")
        list(_exchange, actor, state);
    else
        remove(_exchange, actor);
}

} // namespace

void addMessagingEndpoints(Endpoints& _endpoints)
{
    // AUTOINCREMENT keeps SQLite from giving a deleted message's cursor to a later one, so a
    // position or id a client holds never comes to mean another message. The defaults of
    // messaging_actors are what actorOf relies on, and the index fits the listings, which pick an
    // actor and order by cursor.
    _endpoints.backend().store().ensureSchema(
        "CREATE TABLE IF NOT EXISTS messaging_messages (cursor INTEGER PRIMARY KEY AUTOINCREMENT,"
        " actor INTEGER NOT NULL, message TEXT NOT NULL);"
        "CREATE TABLE IF NOT EXISTS messaging_actors (actor INTEGER PRIMARY KEY,"
        " node TEXT NOT NULL DEFAULT '_index', read_cursor INTEGER NOT NULL DEFAULT 0);"
        "CREATE TABLE IF NOT EXISTS messaging_sent (sender INTEGER NOT NULL, actor INTEGER NOT NULL,"
        " day INTEGER NOT NULL, count INTEGER NOT NULL, PRIMARY KEY (sender, actor, day));"
        "CREATE INDEX IF NOT EXISTS messaging_messages_actor ON messaging_messages (actor, cursor);");

    // Shared by the handlers that capture it, so it lives as long as they do. It is in memory
    // only: a restarted backend begins with an empty log.
    auto log = std::make_shared<RequestLog>();
    const Route actor = forPlayer([log](Exchange& _exchange, int64_t _player) { serveActor(_exchange, _player, *log); });
    _endpoints.get(kActorRoute, actor);
    _endpoints.post(kActorRoute, actor, limits::kMessageBytes);
    _endpoints.del(kActorRoute, actor);

    // {"node": text}: the player's actor lives there from now on.
    _endpoints.controlPut(R"(/_control/messaging/actors/(\d+)/node)", [](Exchange& _exchange) {
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        if (!(*body)["node"].isString()) {
            _exchange.replyError(400, "{\"node\": text}");
            return;
        }
        const int64_t player = std::stoll(_exchange.request.matches[1].str());
        // Makes the row first, as the update would change nothing for an actor not used before.
        // Requests that still send the old node then get the 410.
        actorOf(_exchange.backend.store(), player);
        _exchange.backend.store().execute("UPDATE messaging_actors SET node = ? WHERE actor = ?",
                                          {(*body)["node"].asString(), std::to_string(player)});
        _exchange.response.status = 204;
    });
    // {"player", "message": {members}}: a message in the player's mailbox, unread; members
    // left out get class "text", from "0" and the current time → {"id", "cursor"}.
    _endpoints.controlPost("/_control/messaging/messages", [](Exchange& _exchange) {
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        const std::optional<int64_t> player =
            (*body)["player"].isString() ? Players::idOf((*body)["player"].asString()) : std::nullopt;
        if (!player || !(*body)["message"].isObject()) {
            _exchange.replyError(400, "{\"player\": id text, \"message\": {members}}");
            return;
        }
        // The defaults go in first, so members given in the body overwrite them.
        Json::Value message(Json::objectValue);
        message["class"] = "text";
        message["from"] = "0";
        message["timestamp"] = static_cast<Json::Int64>(nowMilliseconds());
        for (const std::string& name : (*body)["message"].getMemberNames())
            message[name] = (*body)["message"][name];
        actorOf(_exchange.backend.store(), *player);
        // Goes straight to putMessage, so neither the day's count nor the mailbox bounds of tell
        // apply to a message put in this way.
        const int64_t cursor = putMessage(_exchange.backend.store(), *player, message);
        Json::Value answer(Json::objectValue);
        answer["id"] = messageIdText(cursor);
        answer["cursor"] = cursorText(cursor);
        _exchange.reply(200, answer);
    });
    // {"messages": [{"cursor", "message"}]}: every message the player's mailbox holds.
    _endpoints.controlGet("/_control/messaging/messages", [](Exchange& _exchange) {
        Json::Value answer(Json::objectValue);
        answer["messages"] = Json::Value(Json::arrayValue);
        // Unlike an "unread" listing this leaves the read mark alone, so a test can look without
        // changing what the player gets next.
        for (const Store::Row& row : _exchange.backend.store().query(
                 "SELECT cursor, message FROM messaging_messages WHERE actor = ? ORDER BY cursor",
                 {_exchange.request.get_param_value("player")}))
            answer["messages"].append(listed(row));
        _exchange.reply(200, answer);
    });
    // {"requests": [{"method", "path", "query", "nodeKey", "contentType", "body"}]}.
    _endpoints.controlGet("/_control/messaging/requests", [log](Exchange& _exchange) {
        std::lock_guard lock(log->mutex);
        Json::Value answer(Json::objectValue);
        answer["requests"] = log->requests;
        _exchange.reply(200, answer);
    });
    // Forgets the messages, the actors' nodes and read marks, and the requests.
    _endpoints.controlDel("/_control/messaging", [log](Exchange& _exchange) {
        {
            // The inner block releases the log before the store is used, so requests being logged
            // do not wait for the deletions.
            std::lock_guard lock(log->mutex);
            log->requests = Json::Value(Json::arrayValue);
        }
        // SQLite keeps its autoincrement counter when rows are deleted, so cursors go on from
        // where they were instead of starting at 1 again.
        _exchange.backend.store().execute("DELETE FROM messaging_messages");
        _exchange.backend.store().execute("DELETE FROM messaging_actors");
        // Clears the day's counts too, so a sender who had reached the limit can post again.
        _exchange.backend.store().execute("DELETE FROM messaging_sent");
        _exchange.response.status = 204;
    });
}

} // namespace backend

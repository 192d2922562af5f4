/*
 * Lets a device file help-desk requests and ask how many comments they have, serves the web pages
 * shown to the player, and gives control calls to reply to a request or read it back. The device
 * routes go through forDevice, which turns the headers into an identity, and that identity limits
 * what is stored and found. The pages carry no request data: they pass messages to the game over a
 * script bridge, and the game calls their functions with results. Both sides share the table
 * "helpdesk_requests", where a reply raises the count that the device reads later.
 */
#include "backend/AddressRate.h"
#include "backend/EndpointSets.h"
#include "backend/LocalBackend.h"

#include <cctype>
#include <chrono>
#include <memory>
#include <sstream>

namespace backend {

namespace {

// Bounds the queries one GET can cause, as each asked id costs one.
constexpr std::size_t kMaxIdsAsked = 200;

// The device's anonymous identity from "Authorization: Bearer <32 hex digits>".
std::optional<std::string> identityOf(const httplib::Request& _request)
{
    const std::string header = _request.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    // The prefix is matched with its exact case, and the whole header must be 39 characters: 7 for
    // the prefix and 32 for the digits.
    if (header.compare(0, prefix.size(), prefix) != 0 || header.size() != prefix.size() + 32)
        return std::nullopt;
    const std::string identity = header.substr(prefix.size());
    // The cast is needed because isxdigit is undefined for negative values, which bytes above 127
    // have where char is signed.
    for (const char c : identity)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    // Returned as sent. The table compares it with case, so the same digits in upper and lower
    // case are two devices.
    return identity;
}

// Requests of the help desk come from a device that names its client and identity.
Handler forDevice(std::function<void(Exchange&, const std::string& _identity)> _handler)
{
    // The wrapped handler moves into the closure and runs only after both headers were accepted,
    // so it can rely on a well-formed identity.
    return [handler = std::move(_handler)](Exchange& _exchange) {
        const std::optional<std::string> identity = identityOf(_exchange.request);
        if (!identity || _exchange.request.get_header_value("X-Client-Identifier").empty()) {
            _exchange.replyError(401, "no help-desk client or identity");
            return;
        }
        handler(_exchange, *identity);
    };
}

// A page of the help desk. Its messages to the game are percent-encoded JSON: the web view's
// bridge decodes percent escapes, which would otherwise spoil a "%" the player typed.
void replyPage(Exchange& _exchange, const std::string& _title, const std::string& _body, const std::string& _script)
{
    // Title, body and script go into the page as they stand, so a caller must pass text from a
    // request through escapeHtml first. The script follows "send" and may use it. Outside the
    // game's web view there is no callNativeFunction, and "send" then does nothing.
    _exchange.response.status = 200;
    _exchange.response.set_content(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width\">"
        "<title>" + _title + "</title><style>body{font-family:sans-serif;margin:16px}button{font-size:1.1em;"
        "margin:4px}li{margin:6px 0}.unread{font-weight:bold}</style></head><body><h1>" + _title + "</h1>" + _body
            + "<p><button onclick=\"send({action:'close'})\">Close</button></p><script>"
              "function send(m){if(window.callNativeFunction)callNativeFunction(encodeURIComponent(JSON.stringify(m)));}"
            + _script + "</script></body></html>",
        "text/html; charset=utf-8");
}

// Enough for element text and for attributes in double quotes. Working character by character
// keeps the "&" of an escape just written from being escaped again.
std::string escapeHtml(const std::string& _text)
{
    std::string out;
    for (const char c : _text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

void addHelpDeskEndpoints(Endpoints& _endpoints)
{
    _endpoints.backend().store().ensureSchema(
        "CREATE TABLE IF NOT EXISTS helpdesk_requests (id INTEGER PRIMARY KEY AUTOINCREMENT, identity TEXT NOT NULL,"
        " subject TEXT NOT NULL, tags TEXT NOT NULL, fields TEXT NOT NULL, text TEXT NOT NULL,"
        " comment_count INTEGER NOT NULL);"
        "CREATE INDEX IF NOT EXISTS helpdesk_requests_identity ON helpdesk_requests (identity);");

    // A new request of the device: {"subject", "tags": [text], "customFields": [{"id", "value"}],
    // "text"} → 201 {"id"}; the text is its first comment.
    // Any device may name itself: a rate for each address keeps what they send together in bounds.
    const auto rate = std::make_shared<AddressRate>(limits::kTokenlessBurst,
                                                    std::chrono::milliseconds(limits::kTokenlessIntervalMs),
                                                    limits::kRatedAddresses);
    // The shared pointer is captured by value, so all copies of the handler count against the same
    // rate, which lives as long as they do.
    _endpoints.post("/helpdesk/1/requests", forDevice([rate](Exchange& _exchange, const std::string& _identity) {
        // Taken before the body is read, so malformed requests use up the rate too.
        if (!rate->take(_exchange.request.remote_addr)) {
            _exchange.replyError(429, "too many help-desk requests from this address; try again later");
            return;
        }
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        const Json::Value& text = (*body)["text"];
        const Json::Value& subject = (*body)["subject"];
        // Each type is checked before asString or the size is used. The subject may be empty, the
        // text may not. Tags and custom fields are measured together as compact JSON, the form in
        // which they are stored, so spaces in the sent body do not count.
        if (!subject.isString() || subject.asString().size() > limits::kHelpDeskSubjectBytes || !(*body)["tags"].isArray()
            || !(*body)["customFields"].isArray() || !text.isString() || text.asString().empty()
            || text.asString().size() > limits::kHelpDeskTextBytes
            || compactJson((*body)["tags"]).size() + compactJson((*body)["customFields"]).size()
                   > limits::kHelpDeskFieldsBytes) {
            _exchange.replyError(400, "a request has a subject of up to " + std::to_string(limits::kHelpDeskSubjectBytes)
                                          + " bytes, tags and custom fields of up to "
                                          + std::to_string(limits::kHelpDeskFieldsBytes) + " together and a text of up to "
                                          + std::to_string(limits::kHelpDeskTextBytes));
            return;
        }
        Store& store = _exchange.backend.store();
        // Stays empty when the device already holds its full number; the check after the
        // transaction turns that into the 507.
        std::optional<int64_t> id;
        // Counting and inserting belong in one transaction. Otherwise two requests arriving
        // together could both see one free place and both be stored.
        store.transaction([&] {
            const auto held = store.query("SELECT COUNT(*) FROM helpdesk_requests WHERE identity = ?", {_identity});
            // The comment count starts at 1, because the text itself is the first comment.
            if (std::stoll(held[0][0].value_or("0")) < limits::kHelpDeskRequestsPerDevice)
                id = store.execute("INSERT INTO helpdesk_requests (identity, subject, tags, fields, text, comment_count)"
                                   " VALUES (?, ?, ?, ?, ?, 1)",
                                   {_identity, subject.asString(), compactJson((*body)["tags"]),
                                    compactJson((*body)["customFields"]), text.asString()});
        });
        if (!id) {
            _exchange.replyError(507, "a device keeps at most " + std::to_string(limits::kHelpDeskRequestsPerDevice)
                                          + " requests");
            return;
        }
        Json::Value answer(Json::objectValue);
        // Sent as text, the form in which the device names it again in "ids".
        answer["id"] = std::to_string(*id);
        _exchange.reply(201, answer);
    }));
    // The comment counts of the asked requests that are the device's: [{"id", "commentCount"}].
    _endpoints.get("/helpdesk/1/requests", forDevice([](Exchange& _exchange, const std::string& _identity) {
        Json::Value answer(Json::arrayValue);
        std::stringstream ids(_exchange.request.get_param_value("ids"));
        std::string id;
        // Counts asked ids, not found ones, so unknown ids use up the limit as well; those after
        // the 200th are ignored. In "5,,9" the empty piece matches no row.
        for (std::size_t asked = 0; std::getline(ids, id, ',') && asked < kMaxIdsAsked; ++asked) {
            // The identity is part of the condition, so another device's request is left out just
            // like one that does not exist.
            const auto rows = _exchange.backend.store().query(
                "SELECT comment_count FROM helpdesk_requests WHERE id = ? AND identity = ?", {id, _identity});
            if (rows.empty())
                continue;
            Json::Value entry(Json::objectValue);
            entry["id"] = id;
            entry["commentCount"] = std::stoi(*rows[0][0]);
            answer.append(entry);
        }
        _exchange.reply(200, answer);
    }));

    // The pages the device's web view shows; they reach the game through its bridge.
    _endpoints.get("/helpdesk/1/pages/help_center", [](Exchange& _exchange) {
        const std::string group = _exchange.request.get_param_value("group");
        // The group comes from the address and is escaped before it enters the page. The links are
        // relative and resolve to the sibling pages under "/helpdesk/1/pages/".
        replyPage(_exchange, "Help centre",
                  std::string(group.empty() ? "" : "<p id=\"group\">Topic " + escapeHtml(group) + "</p>")
                      + "<ul><li>Lives refill one every 30 minutes.</li><li>Purchases arrive after the store confirms"
                        " them.</li></ul><p><a href=\"new_request\">Contact us</a> | <a href=\"requests\">My"
                        " requests</a></p>",
                  "");
    });
    _endpoints.get("/helpdesk/1/pages/new_request", [](Exchange& _exchange) {
        // The button posts nothing to the backend: it hands the text to the game as a "create"
        // message. The game reports the outcome by calling requestCreated.
        replyPage(_exchange, "Contact us",
                  "<textarea id=\"text\" rows=\"8\" cols=\"40\"></textarea><p><button id=\"send\" onclick=\""
                  "send({action:'create',text:document.getElementById('text').value})\">Send</button></p>"
                  "<p id=\"status\"></p>",
                  "function requestCreated(ok){document.getElementById('status').textContent=ok?"
                  "'Thank you, we will answer soon.':'Your message could not be sent.';}");
    });
    _endpoints.get("/helpdesk/1/pages/requests", [](Exchange& _exchange) {
        // The list is empty until the game calls showRequests, which clears it first and so can be
        // called again. Clicking an entry drops its bold style and tells the game that it was
        // read.
        replyPage(_exchange, "My requests", "<ul id=\"list\"></ul>",
                  "function showRequests(list){var ul=document.getElementById('list');ul.innerHTML='';"
                  "list.forEach(function(r){var li=document.createElement('li');"
                  "li.textContent='Request '+r.id+': '+r.commentCount+' comments';"
                  "if(r.unread)li.className='unread';"
                  "li.onclick=function(){li.className='';send({action:'read',id:r.id});};ul.appendChild(li);});}");
    });

    // An agent's reply to a request: {"commentCount"} after it.
    _endpoints.controlPost(R"(/_control/helpdesk/requests/(\d+)/reply)", [](Exchange& _exchange) {
        Store& store = _exchange.backend.store();
        const std::string id = _exchange.request.matches[1].str();
        // The sum is made inside the statement, so replies arriving together are all counted. An
        // unknown id changes no row and is noticed by the query that follows. Only the count is
        // kept, no text of the reply.
        store.execute("UPDATE helpdesk_requests SET comment_count = comment_count + 1 WHERE id = ?", {id});
        const auto rows = store.query("SELECT comment_count FROM helpdesk_requests WHERE id = ?", {id});
        if (rows.empty()) {
            _exchange.replyError(404, "no such request");
            return;
        }
        Json::Value answer(Json::objectValue);
        // The first reply gives 2, as the request's own text was counted when it was stored.
        answer["commentCount"] = std::stoi(*rows[0][0]);
        _exchange.reply(200, answer);
    });
    // A stored request as it arrived: {"subject", "tags", "customFields", "text", "commentCount"}.
    _endpoints.controlGet(R"(/_control/helpdesk/requests/(\d+))", [](Exchange& _exchange) {
        // Looks up by id alone, without an identity, so a control call can read the request of any
        // device.
        const auto rows = _exchange.backend.store().query(
            "SELECT subject, tags, fields, text, comment_count FROM helpdesk_requests WHERE id = ?",
            {_exchange.request.matches[1].str()});
        if (rows.empty()) {
            _exchange.replyError(404, "no such request");
            return;
        }
        Json::Value answer(Json::objectValue);
        answer["subject"] = *rows[0][0];
        // Tags and custom fields are stored as JSON text and parsed back here, so the answer holds
        // arrays and not quoted text. Text that does not parse becomes null.
        answer["tags"] = parseJson(*rows[0][1]).value_or(Json::Value());
        answer["customFields"] = parseJson(*rows[0][2]).value_or(Json::Value());
        answer["text"] = *rows[0][3];
        answer["commentCount"] = std::stoi(*rows[0][4]);
        _exchange.reply(200, answer);
    });
}

} // namespace backend

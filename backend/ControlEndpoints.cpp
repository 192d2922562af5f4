/*
 * Lets a test steer and inspect the running backend over HTTP: it scripts faults, reads request
 * counts, changes settings, and creates players, sessions, identities and graph users. The
 * handlers keep no state of their own; each reaches the backend's parts through its Exchange, so
 * what it changes is what the other endpoints then see. A request with a body goes through
 * parsing, type checks and one or more calls on those parts, and is answered with a bare status or
 * a JSON object. The checks come before the change, so a body refused with 400 changes nothing.
 */
#include "backend/EndpointSets.h"
#include "backend/LocalBackend.h"

namespace backend {

namespace {

// A fault script from its JSON form; false with a reply when it is malformed.
bool readFault(Exchange& _exchange, const Json::Value& _body, std::string& _path, Fault& _fault)
{
    // A missing path or one that is not a text becomes empty here, so the next test refuses it
    // along with a really empty one.
    const std::string path = _body["path"].isString() ? _body["path"].asString() : "";
    // The empty check must come before path[0] is looked at. "/cdn/1" passes and "cdn/1" does not;
    // the wildcard is the one path allowed without a leading slash.
    if ((path.empty() || path[0] != '/') && path != FaultScripts::kEveryPath) {
        _exchange.replyError(400, "\"path\" must be a text starting with \"/\", or \"*\"");
        return false;
    }
    _path = _body["path"].asString();
    // Reads an optional member. When it is absent, get() hands back the target's present value, so
    // Fault's own default survives. A member that is there must fit an int: "3", 3.5 and null are
    // all refused.
    const auto number = [&](const char* _name, int& _target) {
        if (_body.isMember(_name) && !_body[_name].isInt())
            return false;
        _target = _body.get(_name, _target).asInt();
        return true;
    };
    // Only true and false count: 1 or "true" is refused, and an absent flag keeps its default.
    const auto flag = [&](const char* _name, bool& _target) {
        if (_body.isMember(_name) && !_body[_name].isBool())
            return false;
        _target = _body.get(_name, _target).asBool();
        return true;
    };
    // The same for 64-bit values. The cast picks the library's own 64-bit type, as int64_t can be
    // a different type of the same width, which would make the conversion to a JSON value
    // ambiguous.
    const auto wideNumber = [&](const char* _name, int64_t& _target) {
        if (_body.isMember(_name) && !_body[_name].isInt64())
            return false;
        _target = _body.get(_name, static_cast<Json::Int64>(_target)).asInt64();
        return true;
    };
    // Evaluation stops at the first bad member, when earlier ones are already in _fault. A caller
    // must therefore drop the fault when this function returns false, as the faults route does.
    if (!number("status", _fault.status) || !number("delayMs", _fault.delayMs) || !number("times", _fault.times) ||
        !number("answerStatus", _fault.answerStatus) || !flag("paddedSignature", _fault.paddedSignature) ||
        !wideNumber("cutAfter", _fault.cutAfter) || !wideNumber("lengthDelta", _fault.lengthDelta) ||
        !flag("drop", _fault.drop) || !flag("badSignature", _fault.badSignature) ||
        !flag("ignoreRange", _fault.ignoreRange) || !flag("corrupt", _fault.corrupt) ||
        (_body.isMember("body") && !_body["body"].isString()) ||
        (_body.isMember("method") && !_body["method"].isString()) ||
        (_body.isMember("omitMember") && !_body["omitMember"].isString())) {
        _exchange.replyError(400, "a fault has numbers status, delayMs, times, cutAfter, lengthDelta and answerStatus,"
                                  " flags drop, badSignature, paddedSignature, ignoreRange and corrupt, and texts"
                                  " body, method and omitMember");
        return false;
    }
    // Assigned only when given, so an absent body leaves Fault's default; method and omitMember
    // become empty texts instead.
    if (_body.isMember("body"))
        _fault.body = _body["body"].asString();
    _fault.method = _body.get("method", "").asString();
    _fault.omitMember = _body.get("omitMember", "").asString();
    return true;
}

} // namespace

void addControlEndpoints(Endpoints& _endpoints)
{
    _endpoints.controlPost("/_control/faults", [](Exchange& _exchange) {
        const std::optional<Json::Value> body = _exchange.jsonBody();
        std::string path;
        Fault fault;
        // The order matters: readFault dereferences the body, so the empty case has to end the
        // handler first.
        if (!body || !readFault(_exchange, *body, path, fault))
            return;
        _exchange.backend.faults().add(path, fault);
        _exchange.response.status = 204;
    });
    _endpoints.controlDel("/_control/faults", [](Exchange& _exchange) {
        // Without a "path" in the query, clear() is given an empty text.
        _exchange.backend.faults().clear(_exchange.request.get_param_value("path"));
        _exchange.response.status = 204;
    });
    _endpoints.controlGet("/_control/requests", [](Exchange& _exchange) {
        const std::string path = _exchange.request.get_param_value("path");
        Json::Value answer(Json::objectValue);
        answer["path"] = path;
        answer["count"] = static_cast<Json::Int64>(_exchange.backend.endpoints().requestCount(path));
        // The reference is to the member inside answer, so the loop fills the answer directly. It
        // is made an array first, so that no arrivals give [] and not null.
        Json::Value& arrivals = answer["arrivalsMs"] = Json::Value(Json::arrayValue);
        for (const int64_t ms : _exchange.backend.endpoints().requestArrivals(path))
            arrivals.append(static_cast<Json::Int64>(ms));
        _exchange.reply(200, answer);
    });
    _endpoints.controlDel("/_control/requests", [](Exchange& _exchange) {
        _exchange.backend.endpoints().resetRequestCounts();
        _exchange.response.status = 204;
    });
    _endpoints.controlPut("/_control/settings", [](Exchange& _exchange) {
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        // A copy of the current settings: members that the body leaves out keep their values when
        // the whole copy is put back below.
        Settings settings = _exchange.backend.settings();
        const Json::Value& lifetime = (*body)["accessTokenLifetime"];
        const Json::Value& secret = (*body)["clientSecret"];
        const Json::Value& filler = (*body)["secretFiller"];
        const Json::Value& skew = (*body)["clockSkew"];
        // Null means "leave as it is", whether the member is missing or given as null; a fault
        // script refuses an explicit null. The filler's size is counted in bytes, so "x" passes
        // but "é", two bytes in UTF-8, does not. Everything is checked before the first
        // assignment, so one bad member keeps the good ones from being applied.
        if ((!lifetime.isNull() && !lifetime.isInt()) || (!secret.isNull() && !secret.isString()) ||
            (!filler.isNull() && (!filler.isString() || filler.asString().size() != 1)) ||
            (!skew.isNull() && !skew.isInt64())) {
            _exchange.replyError(400, "settings are accessTokenLifetime (number), clientSecret (text), "
                                      "secretFiller (one character) and clockSkew (seconds)");
            return;
        }
        if (lifetime.isInt())
            settings.accessTokenLifetime = lifetime.asInt();
        if (secret.isString())
            settings.clientSecret = secret.asString();
        // The check above ensured exactly one byte, so the index is valid.
        if (filler.isString())
            settings.secretFiller = filler.asString()[0];
        if (skew.isInt64())
            settings.clockSkew = skew.asInt64();
        _exchange.backend.setSettings(settings);
        _exchange.response.status = 204;
    });
    _endpoints.controlGet("/_control/players", [](Exchange& _exchange) {
        Json::Value answer(Json::objectValue);
        answer["count"] = static_cast<Json::Int64>(_exchange.backend.tokens().playerCount());
        _exchange.reply(200, answer);
    });
    // A new player with a session, without the signed registration: its session answer.
    _endpoints.controlPost("/_control/players", [](Exchange& _exchange) {
        Tokens& tokens = _exchange.backend.tokens();
        // The lifetime is read from the settings at this moment, so a test that wants short-lived
        // tokens must change the settings before it creates the player.
        const Tokens::Issued issued =
            tokens.startSession(tokens.createPlayer(), _exchange.backend.settings().accessTokenLifetime);
        Json::Value answer(Json::objectValue);
        // Sent as text; the digits can go straight into the path of the data route below.
        answer["playerId"] = std::to_string(issued.player);
        answer["accessToken"] = issued.accessToken;
        answer["refreshToken"] = issued.refreshToken;
        _exchange.reply(200, answer);
    });
    // {"public": {...}}: the player's public data.
    _endpoints.controlPut("/_control/players/([0-9]{1,18})/data", [](Exchange& _exchange) {
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        // The route admits 1 to 18 digits, and the largest such number, 999999999999999999, is
        // below the 64-bit limit of about 9.22e18, so the conversion cannot throw.
        const int64_t player = std::stoll(_exchange.request.matches[1].str());
        // An unknown player gets the same 400 as a malformed body, not a 404. The lookup is made
        // only when "public" is an object.
        if (!(*body)["public"].isObject() || !_exchange.backend.players().exists(player)) {
            _exchange.replyError(400, "a known player and a \"public\" object");
            return;
        }
        _exchange.backend.players().setPublicData(player, (*body)["public"]);
        _exchange.response.status = 204;
    });
    // {"refreshToken"}: later refreshes with it are answered 410.
    _endpoints.controlPost("/_control/sessions/retire", [](Exchange& _exchange) {
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        // A token that is missing or not a text is never passed to retire(), and is answered 404
        // just like one that retire() turns down.
        const bool retired =
            (*body)["refreshToken"].isString() && _exchange.backend.tokens().retire((*body)["refreshToken"].asString());
        _exchange.response.status = retired ? 204 : 404;
    });
    // An identity of the older service: {"email", "password"}, {"provider", "userId"}
    // or neither, "deleted" optional; its {"refreshToken", "publicAccountId"}.
    _endpoints.controlPost("/_control/identities", [](Exchange& _exchange) {
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        // Absent and null members both read as empty text. It is called only after the loop below
        // has checked the types, since asString() throws on an object or array and would quietly
        // turn a number into text.
        const auto text = [&](const char* _name) { return body->get(_name, "").asString(); };
        for (const char* name : {"email", "password", "provider", "userId"}) {
            if (!(*body)[name].isNull() && !(*body)[name].isString()) {
                _exchange.replyError(400, "identities have texts email, password, provider and userId");
                return;
            }
        }
        Identities& identities = _exchange.backend.identities();
        // Members not given arrive as empty texts, so an identity with neither an email nor a
        // provider is created from four empty ones.
        const Identities::Identity identity =
            identities.create(text("email"), text("password"), text("provider"), text("userId"));
        // Marking needs the id, so the identity has to be created first. Its refresh token and
        // public id are still answered when it is marked deleted. A "deleted" that is not a
        // boolean is ignored.
        if ((*body)["deleted"].isBool() && (*body)["deleted"].asBool())
            identities.markDeleted(identity.id);
        Json::Value answer(Json::objectValue);
        answer["refreshToken"] = identity.refreshToken;
        answer["publicAccountId"] = identity.publicId;
        _exchange.reply(200, answer);
    });
    // {"token", "id"}: a user of the social graph and its access token.
    _endpoints.controlPost("/_control/graph/users", [](Exchange& _exchange) {
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        // Both must be texts, so a numeric id such as 12 has to be sent as "12".
        if (!(*body)["token"].isString() || !(*body)["id"].isString()) {
            _exchange.replyError(400, "a graph user has the texts token and id");
            return;
        }
        _exchange.backend.players().addGraphUser((*body)["token"].asString(), (*body)["id"].asString());
        _exchange.response.status = 204;
    });
}

} // namespace backend

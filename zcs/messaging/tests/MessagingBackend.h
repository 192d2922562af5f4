#pragma once
#include "backend/Endpoints.h"
#include "tarnel/modules/lang/event/EventProcessor.h"
#include "testsupport/LocalBackendServer.h"

#include <json/json.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

// The local backend's actor messaging as tests drive it, and a host clock of
// their own for the service's delays.
namespace messaging_testing {

// Forgets every message, actor node, read mark and logged request.
inline bool reset(testsupport::LocalBackendServer& _backend)
{
    const auto result = _backend.client()->Delete("/_control/messaging");
    return result && result->status == 204;
}

// What the actor requests carried: [{"method", "path", "query", "nodeKey", "contentType", "body"}].
inline Json::Value requests(testsupport::LocalBackendServer& _backend)
{
    const auto result = _backend.client()->Get("/_control/messaging/requests");
    return backend::parseJson(result ? result->body : "").value_or(Json::Value())["requests"];
}

// The messages the player's mailbox holds: [{"cursor", "message"}].
inline Json::Value held(testsupport::LocalBackendServer& _backend, const std::string& _player)
{
    const auto result = _backend.client()->Get("/_control/messaging/messages?player=" + _player);
    return backend::parseJson(result ? result->body : "").value_or(Json::Value())["messages"];
}

// An unread message for the player, members as given: {"id", "cursor"}.
inline Json::Value put(testsupport::LocalBackendServer& _backend, const std::string& _player,
                       const Json::Value& _message = Json::Value(Json::objectValue))
{
    Json::Value body(Json::objectValue);
    body["player"] = _player;
    body["message"] = _message;
    const std::optional<std::string> answer = _backend.controlPost("/_control/messaging/messages",
                                                                   backend::compactJson(body));
    return backend::parseJson(answer.value_or("")).value_or(Json::Value());
}

// The player's actor lives on the node from now on.
inline bool move(testsupport::LocalBackendServer& _backend, const std::string& _player, const std::string& _node)
{
    Json::Value body(Json::objectValue);
    body["node"] = _node;
    const auto result = _backend.client()->Put("/_control/messaging/actors/" + _player + "/node",
                                               backend::compactJson(body), "application/json");
    return result && result->status == 204;
}

// Host updates on a test clock that runs a quarter second per real millisecond,
// until the condition holds (false after 30 real seconds).
template <class Condition>
bool runClockUntil(Condition _condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!_condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        lang::event::EventProcessor::updateDefault(0.25f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The test clock run forward by the whole time at once.
inline void advanceClock(float _seconds)
{
    lang::event::EventProcessor::updateDefault(_seconds);
}

} // namespace messaging_testing

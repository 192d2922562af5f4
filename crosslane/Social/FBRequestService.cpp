/*
 * Sends token-bearing requests to the graph and matches each reply to its caller. Request and
 * PublishAction check the session, build the address and pass it to Send, which takes an id and
 * files the completion under the HTTP service's handle. OnResult later looks that handle up,
 * removes the entry, sorts the outcome into one of three codes and calls the completion with the
 * id the caller was given.
 */
#include "crosslane/Social/FBRequestService.h"

#include "crosslane/IHttpRequest.h"
#include "crosslane/Social/FBSessionService.h"
#include "crosslane/Social/SocialUtil.h"
#include "engine/Core/Log.h"
#include "platform/services/PercentEncoding.h"

#include <json/json.h>

#include <cstdlib>
#include <memory>

namespace Kelvane::Crosslane_Legacy {

namespace {

constexpr const char* kApiVersion = "v2.9/";
constexpr std::int32_t kPost = 1;

// Shared by every request service of the process: an id is never reused.
std::int32_t s_nextRequestId = 0;

// An unset variable and an empty one look the same to the caller, so GetGraphEndpoint moves on to
// its next choice for either.
std::string Setting(const char* _name)
{
    const char* value = std::getenv(_name);
    return value != nullptr ? value : "";
}

void LogRequest(const HttpRequestService::Request& _request)
{
    Engine::LogInfo(("FBRequestService: " + std::string(_request.method == kPost ? "POST " : "GET ")
                     + SocialUtil::HideAccessTokens(_request.url))
                        .c_str());
}

} // namespace

std::string GetGraphEndpoint()
{
    std::string endpoint = Setting("KELVANE_SOCIAL_GRAPH_URL");
    if (endpoint.empty())
        endpoint = Setting("KELVANE_SERVER_URL");
    // The emptiness test comes first because back() on an empty string is undefined. A base that
    // already ends in a slash is left alone, so none is doubled before the path.
    if (endpoint.empty() || endpoint.back() != '/')
        endpoint += '/';
    return endpoint;
}

FBRequestService::FBRequestService(FBSessionService* _session, HttpRequestService* _http)
    : m_Session(_session), m_Http(_http)
{
}

FBRequestService::~FBRequestService() = default;

std::int32_t FBRequestService::Request(const std::string& _path, const GraphRequestCompletion& _completion,
                                       bool _hasQuery, std::int32_t _method)
{
    // Returns before Send, so a refused call uses up no id and its completion is never called.
    if (!m_Session->HasAccessToken())
        return -1;
    HttpRequestService::Request request;
    request.method = _method;
    // The caller must say whether the path already holds a query: "me?fields=id" needs true and
    // goes on with "&format=json", while "me" needs false and goes on with "?format=json". The
    // token is escaped so that a reserved character in it cannot end the parameter early.
    request.url = GetGraphEndpoint() + kApiVersion + _path + (_hasQuery ? "&" : "?") + "format=json&access_token="
                  + Platform::PercentEscape(m_Session->GetAccessToken());
    return Send(request, _completion);
}

std::int32_t FBRequestService::PublishAction(const std::string& _namespace, const std::string& _action,
                                             const std::string& _objectType, const std::string& _objectValue,
                                             const GraphRequestCompletion& _completion)
{
    if (!m_Session->HasAccessToken() || !m_Session->HasPermission("publish_actions"))
        return -1;
    HttpRequestService::Request request;
    request.method = kPost;
    request.url = GetGraphEndpoint() + "me/" + _namespace + ":" + _action
                  + "?access_token=" + Platform::PercentEscape(m_Session->GetAccessToken());
    request.body = _objectType + "=" + _objectValue;
    return Send(request, _completion);
}

std::int32_t FBRequestService::Send(HttpRequestService::Request& _request, const GraphRequestCompletion& _completion)
{
    const std::int32_t id = s_nextRequestId++;
    LogRequest(_request);
    const HttpRequestService::RequestHandle handle = m_Http->Send(_request, {this, &FBRequestService::OnResult});
    // The handle is known only once Send returns, so this relies on the reply coming later, from
    // the HTTP service's update, and not from inside Send.
    m_Pending[handle] = Pending{id, _completion};
    return id;
}

void FBRequestService::OnResult(HttpRequestService::RequestHandle _handle, const HttpRequestService::Response& _response)
{
    const auto found = m_Pending.find(_handle);
    if (found == m_Pending.end())
        return;
    // Copied and erased before the completion runs, because the completion may send another
    // request and so change the map.
    const Pending pending = found->second;
    m_Pending.erase(found);
    Json::Value reply;
    // Timeouts, unreachable hosts and other transfers without a body keep this code and a null
    // reply.
    std::int32_t code = eFBRequestFailed;
    // The graph refuses a token with 400 or 401: that is no reply to read.
    if (_response.statusCode == 400 || _response.statusCode == 401) {
        // Decided by the status alone, so a 400 whose body arrived in full still ends here and its
        // body is not parsed.
        code = eFBRequestUnauthorised;
    } else if (_response.state == IHttpRequest::eCompleted && _response.body != nullptr) {
        // Other statuses are not looked at: a 500 with a complete body counts as completed, and
        // the completion has to read the error from the reply.
        code = eFBRequestCompleted;
        std::string errors;
        const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
        if (!reader->parse(_response.body->data(), _response.body->data() + _response.body->size(), &reply, &errors))
            Engine::LogError(("FBRequestService: the graph's reply is not JSON: " + errors).c_str());
    }
    if (!pending.completion.IsEmpty())
        pending.completion(pending.id, code, reply);
}

} // namespace Kelvane::Crosslane_Legacy

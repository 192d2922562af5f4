#pragma once
#include "crosslane/HttpRequestService.h"
#include "crosslane/Service.h"
#include "crosslane/Social/SocialNetwork.h"

#include <cstdint>
#include <map>
#include <string>

namespace Kelvane::Crosslane_Legacy {

class FBSessionService;

// How a graph request ended.
enum FBRequestError : std::int32_t {
    // The reply arrived and its body was parsed, whatever the HTTP status.
    eFBRequestCompleted = 0,
    // Any other failure.
    eFBRequestFailed = 1,
    // HTTP status 400 or 401.
    eFBRequestUnauthorised = 3,
};

// The graph's base address: the setting KELVANE_SOCIAL_GRAPH_URL, else the cloud
// service's (KELVANE_SERVER_URL), ending in "/".
std::string GetGraphEndpoint();

// Authenticated requests to the social network's graph through the kit's HTTP
// request service, answered with the parsed JSON reply. The session's token
// goes percent-encoded into the address and never into the log. Request ids
// come from one process-wide counter, taken only by requests actually sent.
// Main thread only: replies arrive from the HTTP service's update.
class FBRequestService : public Service {
    KELVANE_SERVICE(FBRequestService, Service)

public:
    // Both outlive the service.
    FBRequestService(FBSessionService* _session, HttpRequestService* _http);
    // Pending requests are forgotten: their completions are not called.
    ~FBRequestService() override;

    // GET or POST (HttpRequestService methods) of graph endpoint + "v2.9/" + path,
    // then "&" (has-query) or "?", then the format and the token. The request's
    // id, or -1 without a token.
    std::int32_t Request(const std::string& _path, const GraphRequestCompletion& _completion, bool _hasQuery,
                         std::int32_t _method);
    // POSTs "<type>=<value>" to graph endpoint + "me/<namespace>:<action>"; -1
    // without a token granting "publish_actions".
    std::int32_t PublishAction(const std::string& _namespace, const std::string& _action,
                               const std::string& _objectType, const std::string& _objectValue,
                               const GraphRequestCompletion& _completion);

private:
    struct Pending {
        std::int32_t id;
        GraphRequestCompletion completion;
    };

    std::int32_t Send(HttpRequestService::Request& _request, const GraphRequestCompletion& _completion);
    void OnResult(HttpRequestService::RequestHandle _handle, const HttpRequestService::Response& _response);

    FBSessionService* m_Session;
    HttpRequestService* m_Http;
    std::map<HttpRequestService::RequestHandle, Pending> m_Pending;
};

} // namespace Kelvane::Crosslane_Legacy

#pragma once
#include "zcs/core/Request.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace zcs {

class IdentitySessionBase;

// A request to one of the backend's services, addressed by service, version and
// path; the base URL and application id come from the identity it is sent under.
// toRequest builds the concrete request:
//   <serverUrl>/<service>/<version>/[apps/<clientId>/]<path>
// with no segment encoded, trimmed or checked, so a base ending in "/" or a path
// starting with "/" gives a doubled slash.
class ServiceRequest {
public:
    ServiceRequest(const std::string& _service, const std::string& _version, const std::string& _path,
                   bool _appsFlag);

    void addParameter(const std::pair<std::string, std::string>& _parameter) { m_request.addParameter(_parameter); }
    void addHeader(const std::string& _line) { m_request.addHeader(_line); }
    void setBody(const Body& _body) { m_request.setBody(_body); }
    // A body made for the identity each time the request is built, after any set
    // one: a resend after a token renewal then carries a body for the new token.
    using BodyBuilder = std::function<std::unique_ptr<Body>(IdentitySessionBase&)>;
    void setBodyBuilder(BodyBuilder _builder) { m_bodyBuilder = std::move(_builder); }
    // Milliseconds for the built request; -1 keeps the inner request's own.
    void setTimeout(int32_t _milliseconds) { m_timeout = _milliseconds; }

    Request toRequest(IdentitySessionBase& _session) const;

private:
    std::string m_service;
    std::string m_version;
    std::string m_path;
    bool m_appsFlag;
    int32_t m_timeout = -1;
    Request m_request;
    BodyBuilder m_bodyBuilder;
};

} // namespace zcs

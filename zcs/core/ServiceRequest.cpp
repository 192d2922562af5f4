/*
 * Builds a concrete Request for a given session from a service address and an inner request that
 * gathers parameters, headers and body. toRequest works on a copy, so the same object can be built
 * again, also under another session.
 */
#include "zcs/core/ServiceRequest.h"

#include "zcs/core/IdentitySessionBase.h"

namespace zcs {

ServiceRequest::ServiceRequest(const std::string& _service, const std::string& _version, const std::string& _path,
                               bool _appsFlag)
    : m_service(_service), m_version(_version), m_path(_path), m_appsFlag(_appsFlag), m_request("URL_NOT_SET")
{
}

Request ServiceRequest::toRequest(IdentitySessionBase& _session) const
{
    const IdentitySessionParameters parameters = _session.getParameters();
    std::string url = parameters.serverUrl + "/" + m_service + "/" + m_version + "/";
    if (m_appsFlag)
        url += "apps/" + parameters.clientId + "/";
    url += m_path;
    Request result(m_request);
    result.setUrl(url);
    // Zero counts as set and overrides the inner request's time-out; only a negative value leaves
    // that in place.
    if (m_timeout >= 0)
        result.setTimeout(static_cast<uint32_t>(m_timeout));
    // The builder must return a body, as the result is dereferenced unchecked.
    if (m_bodyBuilder)
        result.setBody(*m_bodyBuilder(_session));
    return result;
}

} // namespace zcs

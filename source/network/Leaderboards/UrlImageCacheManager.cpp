#include "source/network/Leaderboards/UrlImageCacheManager.h"

#include "crosslane/IHttpRequest.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/Log.h"

#include <algorithm>
#include <cctype>

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kPictureTimeoutSeconds = 30;
constexpr int32_t kHttpOk = 200;

bool IsWebAddress(const std::string& _url)
{
    std::string scheme = _url.substr(0, std::min<std::size_t>(_url.find("://"), 8));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char _c) { return char(std::tolower(_c)); });
    return _url.find("://") != std::string::npos && (scheme == "http" || scheme == "https");
}

} // namespace

void UrlImageCacheManager::RequestImage(const std::string& _url, IUrlImageHandler* _handler)
{
    auto* http = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::HttpRequestService>();
    if (!IsWebAddress(_url) || !http) {
        Engine::LogError(("picture " + _url + " not fetched: " + (http ? "not an http or https address" : "no HTTP service"))
                             .c_str());
        _handler->OnImageDownloaded(nullptr, _url);
        return;
    }
    Crosslane_Legacy::HttpRequestService::Request request;
    request.url = _url;
    request.timeout = kPictureTimeoutSeconds;
    request.contentType = "image/*";
    request.maxBodySize = kMaxPictureBytes;
    const auto handle = http->Send(request, {this, &UrlImageCacheManager::OnResponse});
    m_pending[handle] = Pending{_url, _handler};
}

void UrlImageCacheManager::CancelRequest(const std::string& _url, IUrlImageHandler* _handler)
{
    for (auto& [handle, pending] : m_pending)
        if (pending.url == _url && pending.handler == _handler)
            pending.handler = nullptr;
}

void UrlImageCacheManager::OnResponse(Crosslane_Legacy::HttpRequestService::RequestHandle _request,
                                      const Crosslane_Legacy::HttpRequestService::Response& _response)
{
    const auto found = m_pending.find(_request);
    if (found == m_pending.end())
        return;
    const Pending pending = found->second;
    m_pending.erase(found);
    if (!pending.handler)
        return;
    const bool ok = _response.state == Crosslane_Legacy::IHttpRequest::eCompleted && _response.statusCode == kHttpOk
        && _response.body && !_response.body->empty();
    if (!ok)
        Engine::LogError(("picture " + pending.url + " not fetched: HTTP status "
                          + std::to_string(_response.statusCode) + ", transfer state " + std::to_string(_response.state))
                             .c_str());
    pending.handler->OnImageDownloaded(ok ? _response.body : nullptr, pending.url);
}

} // namespace Kelvane::Fizzgrove

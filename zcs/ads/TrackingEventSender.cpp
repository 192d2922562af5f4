#include "zcs/ads/TrackingEventSender.h"

#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/net/AsyncHttpRequest.h"
#include "tarnel/modules/net/HttpResponse.h"
#include "zcs/ads/AdRequester.h"
#include "zcs/ads/ViewUtils.h"
#include "zcs/core/AsyncServiceBase.h"

namespace zcs::ads {

namespace {
const char* const kTag = "Ads/DefaultTrackingEventSender";
constexpr int64_t kTimeoutMillis = 30000;
// The answer is not read; a pixel is small.
constexpr std::size_t kBodyLimit = 64 * 1024;
} // namespace

void DefaultTrackingEventSender::track3rdParty(const std::string& _url)
{
    // An ad's links are outside input: anything but a web address could reach a local scheme.
    if (!isWebAddress(_url)) {
        TARNEL_LOG(kTag, lang::log::Warning, "Refused a 3rd party tracking link that is not http(s)");
        return;
    }
    // A plain request on the service's queue: an outside party learns nothing of the player, so
    // no identity and none of the process's cookies go with it.
    net::AsyncHttpRequest request = net::AsyncHttpRequest::get(_url, kTimeoutMillis);
    const std::string agent = AdRequester::userAgentHeader();
    if (!agent.empty())
        request.addHeaderLine(agent);
    request.setShareCookies(false);
    request.setBodyLimit(kBodyLimit);
    request.setResponseCallback([](const net::HttpResponse&) {});
    request.setErrorCallback([_url](const net::HttpError& _error) {
        TARNEL_LOG(kTag, lang::log::Error, "Failed to send 3rd party tracking event: %s. URI: %s",
                   _error.message.c_str(), _url.c_str());
    });
    request.submit(service->getTaskQueue());
}

} // namespace zcs::ads

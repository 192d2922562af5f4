#include "zcs/ads/TrackingEventSender.h"

#include "tarnel/modules/lang/Log.h"
#include "zcs/ads/AdRequester.h"
#include "zcs/ads/ViewUtils.h"
#include "zcs/core/AsyncServiceBase.h"
#include "zcs/core/Request.h"

namespace zcs::ads {

namespace {
const char* const kTag = "Ads/DefaultTrackingEventSender";
}

void DefaultTrackingEventSender::track3rdParty(const std::string& _url)
{
    // An ad's links are outside input: anything but a web address could reach a local scheme.
    if (!isWebAddress(_url)) {
        TARNEL_LOG(kTag, lang::log::Warning, "Refused a 3rd party tracking link that is not http(s)");
        return;
    }
    Request request(_url);
    const std::string agent = AdRequester::userAgentHeader();
    if (!agent.empty())
        request.addHeader(agent);
    service->httpGet(
        request, [](const net::HttpResponse&) {},
        [_url](const net::HttpError& _error) {
            TARNEL_LOG(kTag, lang::log::Error, "Failed to send 3rd party tracking event: %s. URI: %s",
                       _error.message.c_str(), _url.c_str());
        },
        true);
}

} // namespace zcs::ads

#pragma once
#include "tarnel/modules/lang/event/Event.h"
#include "zcs/core/ServiceRequest.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zcs::core {
class AsyncServiceBase;
}

namespace zcs::ads {

class Config;

// Fetches the ad configuration of one placement from the ads backend and sends its tracking
// events. Requests go out through the owning service under the configuration's identity, with the
// process-wide user-agent line; answers come back as the two events below, queued on the default
// event processor and so handled on the host thread. It decides nothing about when to fetch or
// track. Made by make_shared: answers in flight hold it weakly.
class AdRequester : public std::enable_shared_from_this<AdRequester> {
public:
    enum State : int32_t { UNKNOWN = 0, REQUESTING = 1, READY = 2, FAILED = 3 };
    using AdMap = std::map<std::string, std::string>;

    // A number of a tracking event that is not given.
    static constexpr int32_t kNotGiven = -1;

    // "UNKNOWN" for any value outside the four.
    static const char* stateName(int32_t _state);

    AdRequester(const std::string& _placement, std::shared_ptr<Config> _config, core::AsyncServiceBase& _service);

    State getState() const;
    std::string getPlacement() const { return m_placement; }
    void setPendingPassback(const std::string& _passback);
    std::string getPendingPassback() const;

    // Nothing while a fetch is out.
    void fetch(int32_t _width, int32_t _height, bool _usePendingPassback, bool _previousShown,
               const std::vector<std::string>& _cachedAdIds);
    // Numbers equal to kNotGiven are not sent; an empty id sends nothing.
    void sendTrackingEvent(const std::string& _path, const std::string& _idKey, const std::string& _id,
                           int32_t _percentComplete, int32_t _unseenAds, int64_t _dt);
    void sendImpressionImage(const std::string& _adId, int32_t _unseenAds);
    void sendClickImage(const std::string& _linkId);
    void sendImpressionVideo(const std::string& _adId, int32_t _percent);
    void sendClickVideo(const std::string& _linkId, int32_t _percent);
    void sendReady(const std::string& _adId, int64_t _dt);
    void sendShow(const std::string& _adId);
    void sendHide(const std::string& _adId, int64_t _dt);

    // "User-Agent: " and the web view's user agent; empty until a requester could read it.
    static std::string userAgentHeader();
    // The ads service's request for the path: "<base>/ads/1.0/<path>".
    static ServiceRequest makeRequest(const std::string& _path);

    // The ad map of a fetch's answer body: its members, texts as they are and other values as
    // JSON text. Throws std::exception for a body that is not a JSON object, a member the
    // requester reads that is not a text, or a number that is not finite.
    static AdMap readFetchAnswer(const std::string& _body);
    // The "unseenAds" of a tracking answer body; kNotGiven for "OK", a body that is no JSON, or
    // a member that is missing, not a number or out of range.
    static int32_t readTrackingAnswer(const std::string& _body);

    // (placement, state, ad map)
    lang::event::Event<void(const std::string&, State, const AdMap&)> stateChanged;
    // (placement, track path, success, unseenAds or -1)
    lang::event::Event<void(const std::string&, const std::string&, bool, int32_t)> trackingHandled;

private:
    void setState(State _state, const AdMap& _map);
    void onFetchAnswer(int _status, const std::string& _body);
    void onTrackingAnswer(const std::string& _path, const std::string& _body);
    void post(ServiceRequest& _request, std::function<void(int, const std::string&)> _onAnswer,
              std::function<void(const std::string&)> _onError);

    const std::string m_placement;
    State m_state = UNKNOWN;
    std::string m_passback;
    std::string m_pendingPassback;
    mutable std::recursive_mutex m_mutex;
    std::shared_ptr<Config> m_config;
    core::AsyncServiceBase& m_service;
};

} // namespace zcs::ads

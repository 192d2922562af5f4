#include "zcs/ads/AdRequester.h"

#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/lang/event/EventProcessor.h"
#include "tarnel/modules/net/HttpResponse.h"
#include "tarnel/modules/util/JSON.h"
#include "zcs/ads/Config.h"
#include "zcs/ads/ServerNumbers.h"
#include "zcs/core/AsyncServiceBase.h"
#include "zcs/core/Body.h"
#include "zcs/core/Exception.h"
#include "zcs/core/Platform.h"
#include "zcs/core/Utils.h"

#include <cmath>
#include <exception>
#include <stdexcept>

namespace zcs::ads {

namespace {

constexpr const char* kAdTag = "Ads/Ad";
// A failed answer's body is logged only this far.
constexpr std::size_t kLoggedBodyLength = 200;

std::recursive_mutex& userAgentMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

std::string& userAgentLine()
{
    static std::string line;
    return line;
}

// Members the requester reads must be texts and numbers the manager reads finite; numbers out of
// range are left out.
void checkMembers(util::JSON& _answer)
{
    for (const char* name : {"type", "category", "passback", "adId", "linkId"}) {
        const util::JSON* member = _answer.find(name);
        if (member != nullptr && member->getType() != util::JSON::String)
            throw std::runtime_error(std::string("\"") + name + "\" is not a text");
    }
    const struct {
        const char* name;
        int64_t max;
    } numbers[] = {{"nextAvailableSeconds", kMaxNextAvailableSeconds},
                   {"configCounter", kMaxConfigCounter},
                   {"unseenAds", kMaxUnseenAds}};
    for (const auto& number : numbers) {
        const util::JSON* member = _answer.find(number.name);
        if (member != nullptr && member->getType() == util::JSON::Number && !std::isfinite(member->asNumber().d))
            throw std::runtime_error(std::string("\"") + number.name + "\" is no finite number");
        if (member != nullptr && !serverNumber(*member, number.max, number.name, kAdTag))
            _answer.erase(number.name);
    }
}

} // namespace

const char* AdRequester::stateName(int32_t _state)
{
    switch (_state) {
    case REQUESTING:
        return "REQUESTING";
    case READY:
        return "READY";
    case FAILED:
        return "FAILED";
    default:
        return "UNKNOWN";
    }
}

AdRequester::AdRequester(const std::string& _placement, std::shared_ptr<Config> _config,
                         core::AsyncServiceBase& _service)
    : m_placement(_placement), m_config(std::move(_config)), m_service(_service)
{
    std::lock_guard lock(userAgentMutex());
    if (userAgentLine().empty()) {
        if (const std::string agent = Platform::getUserAgent(); !agent.empty())
            userAgentLine() = "User-Agent: " + agent;
    }
}

std::string AdRequester::userAgentHeader()
{
    std::lock_guard lock(userAgentMutex());
    return userAgentLine();
}

ServiceRequest AdRequester::makeRequest(const std::string& _path)
{
    return ServiceRequest("ads", "1.0", _path, false);
}

AdRequester::State AdRequester::getState() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

void AdRequester::setPendingPassback(const std::string& _passback)
{
    std::lock_guard lock(m_mutex);
    m_pendingPassback = _passback;
}

std::string AdRequester::getPendingPassback() const
{
    std::lock_guard lock(m_mutex);
    return m_pendingPassback;
}

void AdRequester::setState(State _state, const AdMap& _map)
{
    std::lock_guard lock(m_mutex);
    if (_state == m_state)
        return;
    m_state = _state;
    lang::event::EventProcessor::getDefault().enqueue(0, 0.0f, stateChanged, m_placement, _state, _map);
}

void AdRequester::post(ServiceRequest& _request, std::function<void(int, const std::string&)> _onAnswer,
                       std::function<void(const std::string&)> _onError)
{
    if (const std::string agent = userAgentHeader(); !agent.empty())
        _request.addHeader(agent);
    const std::weak_ptr<AdRequester> self = weak_from_this();
    m_service.httpPost(
        m_config->getIdentity(), _request,
        [self, _onAnswer](const net::HttpResponse& _response) {
            if (const std::shared_ptr<AdRequester> alive = self.lock())
                _onAnswer(_response.statusCode, _response.body);
        },
        [self, _onError](const net::HttpError& _error) {
            if (const std::shared_ptr<AdRequester> alive = self.lock())
                _onError(_error.message);
        });
}

void AdRequester::fetch(int32_t _width, int32_t _height, bool _usePendingPassback, bool _previousShown,
                        const std::vector<std::string>& _cachedAdIds)
{
    TARNEL_LOG(kAdTag, lang::log::Debug, "Fetching configuration for %s", m_placement.c_str());
    std::lock_guard lock(m_mutex);
    if (m_state == REQUESTING)
        return;
    setState(REQUESTING, {});
    try {
        m_config->mergeDeviceParameters();
        if (_usePendingPassback) {
            m_passback = m_pendingPassback;
            m_pendingPassback.clear();
        }
        if (!m_passback.empty())
            TARNEL_LOG(kAdTag, lang::log::Debug, "using passback: %s", m_passback.c_str());
        core::ParameterList fields = m_config->getParameters(m_placement);
        fields.emplace_back("ctx", m_placement);
        if (!m_passback.empty())
            fields.emplace_back("pi", m_passback);
        if (!m_passback.empty() || !m_pendingPassback.empty())
            fields.emplace_back("ps", _previousShown ? "true" : "false");
        if (_width >= 1 && _height >= 1) {
            fields.emplace_back("vw", std::to_string(_width));
            fields.emplace_back("vh", std::to_string(_height));
        }
        for (const std::string& id : _cachedAdIds)
            fields.emplace_back("cad", id);
        ServiceRequest request = makeRequest("ad");
        request.setBody(FormDataBody(fields));
        post(
            request, [this](int _status, const std::string& _body) { onFetchAnswer(_status, _body); },
            [this](const std::string& _error) {
                TARNEL_LOG(kAdTag, lang::log::Error, "%s failed: %s", m_placement.c_str(), _error.c_str());
                setState(FAILED, {});
            });
    } catch (const std::exception& _error) {
        TARNEL_LOG(kAdTag, lang::log::Error, "%s failed: %s", m_placement.c_str(), _error.what());
        setState(FAILED, {});
    }
}

AdRequester::AdMap AdRequester::readFetchAnswer(const std::string& _body)
{
    util::JSON answer = util::JSON::parse(_body);
    answer.checkType(util::JSON::Object);
    checkMembers(answer);
    AdMap map;
    for (const auto& [key, value] : answer.asObject())
        map[key] = value.getType() == util::JSON::String ? value.asString() : value.toString();
    return map;
}

int32_t AdRequester::readTrackingAnswer(const std::string& _body)
{
    if (_body == "OK")
        return kNotGiven;
    try {
        const util::JSON answer = util::JSON::parse(_body);
        if (const util::JSON* unseen = answer.find("unseenAds")) {
            if (unseen->getType() != util::JSON::Number)
                throw std::runtime_error("\"unseenAds\" is not a number");
            if (const std::optional<int64_t> value = serverNumber(*unseen, kMaxUnseenAds, "unseenAds", kAdTag))
                return static_cast<int32_t>(*value);
        }
    } catch (const std::exception&) {
        TARNEL_LOG(kAdTag, lang::log::Debug, "There is no JSON data in the response");
    }
    return kNotGiven;
}

void AdRequester::onFetchAnswer(int _status, const std::string& _body)
{
    try {
        if (_status != 200)
            throw Exception("Failed to request ad: " + _body.substr(0, kLoggedBodyLength), _status);
        AdMap map = readFetchAnswer(_body);
        std::lock_guard lock(m_mutex);
        auto passback = map.find("passback");
        m_pendingPassback = passback != map.end() ? passback->second : "";
        if (map.count("type") != 0) {
            if (auto category = map.find("category"); category != map.end() && category->second == "direct-ad")
                m_config->countDirectAd();
            setState(READY, map);
        } else {
            setState(FAILED, map);
        }
    } catch (const std::exception& _error) {
        TARNEL_LOG(kAdTag, lang::log::Error, "%s failed: %s", m_placement.c_str(), _error.what());
        setState(FAILED, {});
    }
}

void AdRequester::sendTrackingEvent(const std::string& _path, const std::string& _idKey, const std::string& _id,
                                    int32_t _percentComplete, int32_t _unseenAds, int64_t _dt)
{
    if (_id.empty()) {
        TARNEL_LOG(kAdTag, lang::log::Debug, "%s called with an empty id", _path.c_str());
        return;
    }
    try {
        core::ParameterList fields{{"ctx", m_placement}, {"did", core::getDeviceId()}, {_idKey, _id}};
        if (_percentComplete != kNotGiven)
            fields.emplace_back("percentComplete", std::to_string(_percentComplete));
        if (_unseenAds != kNotGiven)
            fields.emplace_back("unseenAds", std::to_string(_unseenAds));
        if (_dt != kNotGiven)
            fields.emplace_back("dt", std::to_string(_dt));
        util::JSON device(util::JSON::Object);
        for (const auto& [key, value] : Config::getDeviceParameters())
            device[key] = util::JSON(value.c_str());
        device["width"] = util::JSON(std::to_string(m_config->screenWidth()).c_str());
        device["height"] = util::JSON(std::to_string(m_config->screenHeight()).c_str());
        fields.emplace_back("cs", device.toString());
        fields.emplace_back("sdk", Config::sdkVersion());
        ServiceRequest request = makeRequest(_path);
        request.setBody(FormDataBody(fields));
        post(
            request, [this, _path](int, const std::string& _body) { onTrackingAnswer(_path, _body); },
            [this, _path](const std::string& _error) {
                lang::event::EventProcessor::getDefault().enqueue(0, 0.0f, trackingHandled, m_placement, _path, false,
                                                                  kNotGiven);
                TARNEL_LOG(kAdTag, lang::log::Error, "%s for %s failed: %s", _path.c_str(), m_placement.c_str(),
                           _error.c_str());
            });
    } catch (const std::exception& _error) {
        lang::event::EventProcessor::getDefault().enqueue(0, 0.0f, trackingHandled, m_placement, _path, false,
                                                          kNotGiven);
        TARNEL_LOG(kAdTag, lang::log::Error, "%s for %s failed: %s", _path.c_str(), m_placement.c_str(),
                   _error.what());
    }
}

void AdRequester::onTrackingAnswer(const std::string& _path, const std::string& _body)
{
    // The status is not looked at: any answer counts as handled.
    const int32_t count = readTrackingAnswer(_body);
    lang::event::EventProcessor::getDefault().enqueue(0, 0.0f, trackingHandled, m_placement, _path, true, count);
    TARNEL_LOG(kAdTag, lang::log::Debug, "%s for %s handled", _path.c_str(), m_placement.c_str());
}

void AdRequester::sendImpressionImage(const std::string& _adId, int32_t _unseenAds)
{
    TARNEL_LOG(kAdTag, lang::log::Debug, "Sending track/image for %s, adId=%s", m_placement.c_str(), _adId.c_str());
    sendTrackingEvent("track/image", "adId", _adId, kNotGiven, _unseenAds, kNotGiven);
}

void AdRequester::sendClickImage(const std::string& _linkId)
{
    TARNEL_LOG(kAdTag, lang::log::Debug, "Sending track/link for %s, linkId=%s", m_placement.c_str(), _linkId.c_str());
    sendTrackingEvent("track/link", "linkId", _linkId, kNotGiven, kNotGiven, kNotGiven);
}

void AdRequester::sendImpressionVideo(const std::string& _adId, int32_t _percent)
{
    TARNEL_LOG(kAdTag, lang::log::Debug, "Sending track/video for %s, completed=%d%%", m_placement.c_str(), _percent);
    sendTrackingEvent("track/video", "adId", _adId, _percent, kNotGiven, kNotGiven);
}

void AdRequester::sendClickVideo(const std::string& _linkId, int32_t _percent)
{
    TARNEL_LOG(kAdTag, lang::log::Debug, "Sending track/link for %s, completed=%d%%", m_placement.c_str(), _percent);
    sendTrackingEvent("track/link", "linkId", _linkId, _percent, kNotGiven, kNotGiven);
}

void AdRequester::sendReady(const std::string& _adId, int64_t _dt)
{
    TARNEL_LOG(kAdTag, lang::log::Debug, "Sending track/ready for %s", m_placement.c_str());
    sendTrackingEvent("track/ready", "adId", _adId, kNotGiven, kNotGiven, _dt);
}

void AdRequester::sendShow(const std::string& _adId)
{
    TARNEL_LOG(kAdTag, lang::log::Debug, "Sending track/start for %s", m_placement.c_str());
    sendTrackingEvent("track/start", "adId", _adId, kNotGiven, kNotGiven, kNotGiven);
}

void AdRequester::sendHide(const std::string& _adId, int64_t _dt)
{
    TARNEL_LOG(kAdTag, lang::log::Debug, "Sending track/close for %s", m_placement.c_str());
    sendTrackingEvent("track/close", "adId", _adId, kNotGiven, kNotGiven, _dt);
}

} // namespace zcs::ads

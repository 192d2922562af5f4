#include "crosslane/Hivelet/HiveletAdsServiceCpp.h"

#include "crosslane/Hivelet/HiveletPlatformCpp.h"
#include "engine/Core/Log.h"
#include "zcs/ads/Ads.h"
#include "zcs/session/Session.h"

#include <cstring>
#include <exception>
#include <map>

namespace Kelvane::Crosslane_Legacy::Hivelet {

namespace {

// Runs the facade call; an exception is logged and answered with the fallback.
template <class Call, class Result>
Result Guarded(const char* _operation, Call&& _call, Result _fallback)
{
    try {
        return _call();
    } catch (const std::exception& _error) {
        Engine::LogError((std::string("ads service ") + _operation + " failed: " + _error.what()).c_str());
    } catch (...) {
        Engine::LogError((std::string("ads service ") + _operation + " failed").c_str());
    }
    return _fallback;
}

std::map<std::string, std::string> ToMap(const HiveletAdsService::Pairs& _pairs)
{
    std::map<std::string, std::string> map;
    for (const auto& [key, value] : _pairs)
        map[key] = value;
    return map;
}

} // namespace

HiveletAdsServiceCpp::HiveletAdsServiceCpp() = default;

// The facade is let go only by Destroy, which the application calls before the registry ends.
HiveletAdsServiceCpp::~HiveletAdsServiceCpp()
{
    Destroy();
}

bool HiveletAdsServiceCpp::Initialise()
{
    if (m_Ads)
        return false;
    const std::shared_ptr<zcs::Session> identity = HiveletPlatformCpp::GetIdentity();
    if (!identity)
        return false;
    return Guarded(
        "Initialise",
        [&] {
            m_Ads = std::make_unique<zcs::Ads>(identity);
            m_Ads->setStateListener([this](const std::string& _placement, zcs::Ads::State _state) {
                OnStateChanged(_placement, _state);
            });
            // The kit passes no size changes on: each view places itself in its frame.
            m_Ads->setSizeListener([](const std::string&, int32_t, int32_t) {});
            m_Ads->addUrlHandler([](const std::string&, const std::string&) { return false; });
            m_Ads->setRewardListener([this](const std::string& _placement, zcs::Ads::RewardResult _result,
                                            const std::string& _data) { OnRewardResult(_placement, _result, _data); });
            return true;
        },
        false);
}

void HiveletAdsServiceCpp::Destroy()
{
    m_Ads.reset();
}

bool HiveletAdsServiceCpp::LoadPlacement(const std::string& _placement, bool _customRenderer)
{
    if (!m_Ads)
        return false;
    return Guarded(
        "LoadPlacement",
        [&] {
            if (_customRenderer)
                m_Ads->load(_placement, [this](const std::string& _name, const std::string& _mimeType,
                                               const std::vector<uint8_t>& _content) {
                    return RenderContent(_name, _mimeType, _content);
                });
            else
                m_Ads->load(_placement);
            return true;
        },
        false);
}

bool HiveletAdsServiceCpp::SetPlacementRect(const std::string& _placement, int32_t _x, int32_t _y, int32_t _width,
                                            int32_t _height)
{
    if (!m_Ads)
        return false;
    return Guarded("SetPlacementRect", [&] { m_Ads->loadInRect(_placement, _x, _y, _width, _height); return true; }, false);
}

bool HiveletAdsServiceCpp::SetPlacementRect(const std::string& _placement, float _x, float _y, float _width, float _height)
{
    if (!m_Ads)
        return false;
    return Guarded(
        "SetPlacementRect", [&] { m_Ads->loadInRelativeRect(_placement, _x, _y, _width, _height); return true; }, false);
}

bool HiveletAdsServiceCpp::StartSession()
{
    if (!m_Ads)
        return false;
    return Guarded("StartSession", [&] { m_Ads->startSession(); return true; }, false);
}

bool HiveletAdsServiceCpp::Show(const std::string& _placement)
{
    if (!m_Ads)
        return false;
    return Guarded("Show", [&] { return m_Ads->show(_placement); }, false);
}

bool HiveletAdsServiceCpp::Hide(const std::string& _placement)
{
    if (!m_Ads)
        return false;
    return Guarded("Hide", [&] { m_Ads->hide(_placement); return true; }, false);
}

bool HiveletAdsServiceCpp::SetCustomParameters(const Pairs& _parameters)
{
    if (!m_Ads)
        return false;
    return Guarded("SetCustomParameters", [&] { m_Ads->setCustomParameters(ToMap(_parameters)); return true; }, false);
}

bool HiveletAdsServiceCpp::SetCustomParameters(const std::string& _placement, const Pairs& _parameters)
{
    if (!m_Ads)
        return false;
    return Guarded(
        "SetCustomParameters", [&] { m_Ads->setPlacementCustomParameters(_placement, ToMap(_parameters)); return true; },
        false);
}

bool HiveletAdsServiceCpp::HandleClick(const std::string& _placement)
{
    if (!m_Ads)
        return false;
    return Guarded("HandleClick", [&] { m_Ads->handleClick(_placement); return true; }, false);
}

bool HiveletAdsServiceCpp::TrackEvent(const std::string& _placement, int32_t _eventType)
{
    if (!m_Ads)
        return false;
    return Guarded("TrackEvent", [&] { m_Ads->trackEvent(_placement, _eventType); return true; }, false);
}

bool HiveletAdsServiceCpp::TrackEvent(const std::string& _placement, int32_t _eventType, const char* _id)
{
    if (!m_Ads)
        return false;
    const std::string id = _id != nullptr ? std::string(_id, strnlen(_id, 4096)) : std::string();
    return Guarded("TrackEvent", [&] { m_Ads->trackEvent(_placement, _eventType, id); return true; }, false);
}

int32_t HiveletAdsServiceCpp::GetState(const std::string& _placement)
{
    if (!m_Ads)
        return zcs::Ads::NOT_READY;
    return Guarded("GetState", [&] { return int32_t(m_Ads->getState(_placement)); }, int32_t(zcs::Ads::NOT_READY));
}

void HiveletAdsServiceCpp::OnStateChanged(const std::string& _placement, int32_t _state)
{
    if (_state == zcs::Ads::READY || _state == zcs::Ads::NOT_READY) {
        AdStateEvent event{_state, _placement};
        m_AdStateChanged.Emit(event);
    } else if (_state == zcs::Ads::SHOWN) {
        m_AdShown.Emit(true, _placement);
    } else if (_state == zcs::Ads::HIDDEN) {
        m_AdHidden.Emit(false, _placement);
    }
}

void HiveletAdsServiceCpp::OnRewardResult(const std::string& _placement, int32_t _result, const std::string& _data)
{
    AdRewardEvent event{_result, _placement, _data};
    m_RewardResult.Emit(event);
}

bool HiveletAdsServiceCpp::RenderContent(const std::string& _placement, const std::string& _mimeType,
                                         const std::vector<uint8_t>& _content)
{
    // The handlers see a buffer of the service's own for the length of the emission.
    const std::vector<uint8_t> buffer(_content);
    AdContentEvent event{uint32_t(buffer.size()), buffer.data(), _placement, _mimeType};
    m_AdContentReceived.Emit(event);
    return true;
}

} // namespace Kelvane::Crosslane_Legacy::Hivelet

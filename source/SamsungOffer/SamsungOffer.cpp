/*
 * Decides whether the landing gift can be shown and hands it out. Settings flow from
 * ReadRemoteSettings into the members, once at construction and again on the settings signal. The
 * availability check weighs them against a claim flag and a time, and Claim moves the goods into a
 * profile. Two flags are involved: the profile's flag guards the grant, while the device's flag,
 * kept in the save data, answers when there is no profile.
 */
#include "source/SamsungOffer/SamsungOffer.h"

#include "crosslane/Hivelet/HiveletTimeService.h"
#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Application/Application.h"
#include "engine/Core/Time.h"
#include "source/TQNUsers/Save/SaveJson.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/state/RemoteSettingAt.h"

#include <utility>

namespace Kelvane::Fizzgrove {

namespace {

using Crosslane_Legacy::ServiceManager;

constexpr int32_t kRainbowPowerup = 7;
constexpr int32_t kFireballPowerup = 6;
constexpr int32_t kColourCrushPowerup = 5;

} // namespace

SamsungOffer::SamsungOffer()
{
    // Without the service there is no signal to follow, but the first read below still runs and
    // the defaults stand if it finds nothing.
    if (auto* settings = ServiceManager::GetInstance()->GetService<Crosslane_Legacy::RemoteSettingsService>())
        settings->onSettingsChanged.Connect({this, &SamsungOffer::ReadRemoteSettings});
    ReadRemoteSettings();
    m_saveData.Load();
}

SamsungOffer* SamsungOffer::Find()
{
    Engine::Application* application = Engine::Application::s_current;
    return application != nullptr ? application->GetComponent<SamsungOffer>() : nullptr;
}

void SamsungOffer::ReadRemoteSettings()
{
    ReadSettings(RemoteSettingAt({"landingScreenOffer"}));
}

void SamsungOffer::ReadSettings(const Json::Value& _offer)
{
    // A value that is no object changes nothing, so an offer that was already on stays on.
    if (!_offer.isObject())
        return;
    if (const Json::Value* devices = SaveJson::Find(_offer, "targetDevices")) {
        if (devices->isArray()) {
            // The list is replaced, not extended: an empty array clears it, and entries that are
            // not strings are skipped.
            m_targetDevices.clear();
            for (const Json::Value& device : *devices)
                if (device.isString())
                    m_targetDevices.insert(device.asString());
        }
        if (SaveJson::Find(_offer, "enabledMode") != nullptr) {
            // The fallback here is off, while the two times below fall back to their present
            // values.
            const int32_t mode = SaveJson::Read<int32_t>(_offer, "enabledMode", eMode_Off);
            m_enabledMode = mode == eMode_AllDevices || mode == eMode_TargetDevices ? mode : eMode_Off;
        }
        m_startTime = SaveJson::Read<uint32_t>(_offer, "startTime", m_startTime);
        m_endTime = SaveJson::Read<uint32_t>(_offer, "endTime", m_endTime);
    }
    if (const Json::Value* goods = SaveJson::Find(_offer, "offerGoods"); goods != nullptr && goods->isObject())
        m_goods.Deserialise(*goods);
}

uint32_t SamsungOffer::GetServerNow()
{
    using Crosslane_Legacy::Hivelet::HiveletTimeService;
    if (const auto* time = ServiceManager::GetInstance()->GetService<HiveletTimeService>())
        return time->GetServerTime();
    return uint32_t(Engine::Time::Now());
}

bool SamsungOffer::IsOfferAvailable(const Engine::String& _model, const TQNPlayer* _profile) const
{
    return IsOfferAvailableAt(_model, _profile, GetServerNow());
}

bool SamsungOffer::IsOfferAvailableAt(const Engine::String& _model, const TQNPlayer* _profile, uint32_t _now) const
{
    if (m_enabledMode == eMode_Off)
        return false;
    if (_profile != nullptr ? _profile->HasSamsungOfferBeenClaimed : m_saveData.m_hasBeenClaimed)
        return false;
    if (_now < m_startTime || _now > m_endTime)
        return false;
    // The model must match a listed one exactly, including case: "iPad2,5" does not cover
    // "iPad2,50" or "ipad2,5".
    return m_enabledMode == eMode_AllDevices || m_targetDevices.count(_model.CStr()) > 0;
}

void SamsungOffer::SetClaimed(bool _value, bool _save)
{
    m_saveData.m_hasBeenClaimed = _value;
    if (_save)
        m_saveData.Save();
}

void SamsungOffer::Claim(TQNPlayer& _profile, bool _logTransactions)
{
    // Tests the profile's flag and not the device's, because the screen has already marked the
    // device when it calls this.
    if (!_profile.HasSamsungOfferBeenClaimed) {
        // Kinds the gift leaves at 0 get no empty transaction or analytics event.
        if (m_goods.m_numGold > 0)
            _profile.AddTokens(kGrantSource, m_goods.m_numGold, _logTransactions);
        const std::pair<int32_t, int32_t> powerups[] = {{kRainbowPowerup, m_goods.m_numRainbow},
                                                         {kFireballPowerup, m_goods.m_numFireballs},
                                                         {kColourCrushPowerup, m_goods.m_numCrushers}};
        for (const auto& [powerUpId, amount] : powerups) {
            // Only positive amounts get here, so the cast to unsigned keeps the value.
            if (amount > 0)
                _profile.GetPowerups().AddPowerup(kGrantSource, powerUpId, uint32_t(amount), _logTransactions,
                                                  kTransactionText);
        }
        _profile.HasSamsungOfferBeenClaimed = true;
    }
    // Stands outside the condition so that a profile which already had the gift still uses up the
    // device's offer.
    SetClaimed(true, true);
}

} // namespace Kelvane::Fizzgrove

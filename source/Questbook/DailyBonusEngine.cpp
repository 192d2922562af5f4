#include "source/Questbook/DailyBonusEngine.h"

#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "source/state/RemoteSettingAt.h"

#include <json/value.h>

#include <algorithm>
#include <cctype>

namespace Kelvane::Fizzgrove {

namespace {

Crosslane_Legacy::RemoteSettingsService* FindSettings()
{
    return Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::RemoteSettingsService>();
}

int32_t TierOfText(std::string _text)
{
    std::transform(_text.begin(), _text.end(), _text.begin(), [](unsigned char _c) { return char(std::tolower(_c)); });
    if (_text == "silver")
        return DailyBonusEngine::kTierSilver;
    if (_text == "bronze")
        return DailyBonusEngine::kTierBronze;
    return DailyBonusEngine::kTierOther;
}

} // namespace

DailyBonusEngine::DailyBonusEngine()
{
    if (Crosslane_Legacy::RemoteSettingsService* settings = FindSettings()) {
        settings->onSettingsChanged.Connect({this, &DailyBonusEngine::ReadSettings});
        ReadSettings(settings->GetSettings());
    }
}

void DailyBonusEngine::ReadSettings()
{
    ReadSettings(RemoteSettingAt({}));
}

void DailyBonusEngine::ReadSettings(const Json::Value& _settings)
{
    if (!_settings.isObject())
        return;
    const Json::Value& dailyBonus = _settings["daily_bonus"];
    if (!dailyBonus.isObject())
        return;
    m_rewardTiers.clear();
    const Json::Value& tiers = dailyBonus["reward_tiers"];
    if (!tiers.isObject())
        return;
    for (const std::string& name : tiers.getMemberNames()) {
        const Json::Value& text = tiers[name];
        m_rewardTiers.emplace(name, TierOfText(text.isString() ? text.asString() : std::string()));
    }
}

int32_t DailyBonusEngine::GetRewardTier(const std::string& _type) const
{
    const auto found = m_rewardTiers.find(_type);
    return found != m_rewardTiers.end() ? found->second : kTierOther;
}

} // namespace Kelvane::Fizzgrove

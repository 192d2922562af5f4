#include "source/sales/Settings.h"

#include "source/common/GameProgressHelper.h"

namespace Kelvane::Fizzgrove {

namespace {

struct DefaultBundle {
    const char* name;
    int32_t cost;
    int32_t powerUpId;
    uint32_t amount;
};

using Id = GameProgressHelper::ePowerUpId;

// The built-in table; the store bundles and the ticket bundles keep their slots.
constexpr DefaultBundle kDefaults[Settings::kBundleCount] = {
    {"storebundle1", 250, Id::ePowerUp_RainbowBubble, 4},
    {"storebundle2", 500, Id::ePowerUp_RainbowBubble, 10},
    {"storebundle3", 1000, Id::ePowerUp_RainbowBubble, 20},
    {"rainbowBundle1", 8, Id::ePowerUp_RainbowBubble, 1},
    {"rainbowBundle2", 16, Id::ePowerUp_RainbowBubble, 2},
    {"rainbowBundle3", 24, Id::ePowerUp_RainbowBubble, 3},
    {"fireballBundle1", 12, Id::ePowerUp_Fireball, 1},
    {"fireballBundle2", 24, Id::ePowerUp_Fireball, 2},
    {"fireballBundle3", 32, Id::ePowerUp_Fireball, 3},
    {"colourCrushBundle1", 12, Id::ePowerUp_ColourCrush, 1},
    {"colourCrushBundle2", 24, Id::ePowerUp_ColourCrush, 2},
    {"colourCrushBundle3", 32, Id::ePowerUp_ColourCrush, 3},
    {"eagleEyeBundle1", 12, Id::ePowerUp_EagleEye, 1},
    {"eagleEyeBundle2", 24, Id::ePowerUp_EagleEye, 2},
    {"eagleEyeBundle3", 32, Id::ePowerUp_EagleEye, 3},
    {"guestBirdTicketBundle1", 12, Id::ePowerUp_EagleEye, 1},
    {"guestBirdTicketBundle2", 24, Id::ePowerUp_EagleEye, 2},
    {"guestBirdTicketBundle3", 32, Id::ePowerUp_EagleEye, 3},
    {"infiniteLevelTicketBundle1", 12, Id::ePowerUp_EagleEye, 1},
    {"infiniteLevelTicketBundle2", 24, Id::ePowerUp_EagleEye, 2},
    {"infiniteLevelTicketBundle3", 32, Id::ePowerUp_EagleEye, 3},
};

} // namespace

void BoostBundle::AddPack(int32_t _powerUpId, uint32_t _amount)
{
    auto [pack, added] = m_powerups.try_emplace(_powerUpId, _powerUpId, _amount);
    if (!added)
        pack->second.SetAmount(pack->second.GetAmount() + _amount);
}

SingleBoostPack BoostBundle::FirstPack() const
{
    return m_powerups.empty() ? SingleBoostPack() : m_powerups.begin()->second;
}

Settings& Settings::GetInstance()
{
    static Settings settings;
    return settings;
}

Settings::Settings()
{
    for (int32_t i = 0; i < kBundleCount; ++i) {
        m_bundles[i].m_name = kDefaults[i].name;
        m_bundles[i].m_cost = kDefaults[i].cost;
        m_bundles[i].AddPack(kDefaults[i].powerUpId, kDefaults[i].amount);
    }
}

const BoostBundle& Settings::GetBoostBundle(int32_t _index) const
{
    static const BoostBundle kNone;
    return _index >= 0 && _index < kBundleCount ? m_bundles[_index] : kNone;
}

} // namespace Kelvane::Fizzgrove

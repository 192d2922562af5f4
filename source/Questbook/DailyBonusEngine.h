#pragma once
#include "engine/Application/AppComponent.h"
#include "engine/Signals/SignalListener.h"

#include <cstdint>
#include <map>
#include <string>

namespace Json {
class Value;
}

namespace Kelvane::Fizzgrove {

// The daily bonus component: for now the presentation tier of each reward type
// from the remote settings ("daily_bonus"."reward_tiers"), which the daily
// rewards screen turns into a prize picture. The cycle itself is the profile's
// DailyBonusModel.
class DailyBonusEngine : public Engine::AppComponent, public Crosslane_Legacy::SignalListener {
    KELVANE_CLASS(DailyBonusEngine, Engine::AppComponent)

public:
    enum eRewardTier : int32_t { kTierOther = 0, kTierSilver = 1, kTierBronze = 2 };

    // Reads the remote settings now and whenever they change, when the network
    // kit's settings service runs.
    DailyBonusEngine();

    // Re-reads the settings service's current tree.
    void ReadSettings();
    // The reward tiers of a settings tree: a "daily_bonus" object rebuilds the
    // table from its "reward_tiers" ("silver" 1, "bronze" 2, other texts 0, in
    // any letter case). Anything else leaves the table as it is.
    void ReadSettings(const Json::Value& _settings);
    // The tier stored for the reward type; 0 when it has none.
    int32_t GetRewardTier(const std::string& _type) const;

private:
    std::map<std::string, int32_t> m_rewardTiers;
};

} // namespace Kelvane::Fizzgrove

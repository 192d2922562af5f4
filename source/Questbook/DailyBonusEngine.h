#pragma once
#include "engine/Application/AppComponent.h"
#include "engine/Core/Time.h"
#include "engine/Signals/SignalListener.h"

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>

namespace Json {
class Value;
}

namespace Kelvane::Fizzgrove {

struct DailyBonusCycle;

// The daily bonus component: one reward per UTC day over a cycle of seven quests
// drawn from the daily-rewards book (six "Free" ones, then one other), the day
// advance under the remote progression method, and the presentation tier of each
// reward type. The cycle itself lives in the profile, reached through
// IDailyBonusEngineCB.
class DailyBonusEngine : public Engine::AppComponent, public Crosslane_Legacy::SignalListener {
    KELVANE_CLASS(DailyBonusEngine, Engine::AppComponent)

public:
    enum eRewardTier : int32_t { kTierOther = 0, kTierSilver = 1, kTierBronze = 2 };
    enum eSelectionMethod : int32_t { kSelectionProgressive = 0, kSelectionRandom = 1 };
    enum eProgressionMethod : int32_t { kProgressionContinuous = 0, kProgressionSkipping = 1, kProgressionResetting = 2 };

    // Seconds since 1970 UTC.
    using Clock = std::function<uint32_t()>;

    static constexpr uint32_t kCheckInterval = 900;
    static constexpr int32_t kResourcePack = 16;
    static constexpr const char* kContentPack = "dlc_daily_rewards";

    // Reads the remote settings now and whenever they change, when the network
    // kit's settings service runs.
    DailyBonusEngine();

    // Tests set their own clock; the default is the device's wall clock.
    void SetClock(Clock _clock) { m_clock = std::move(_clock); }
    // The cycle's random draws; seeded from the system's entropy unless a test seeds them.
    void SeedDraws(uint32_t _seed) { m_draws.seed(_seed); }

    // Re-reads the settings service's current tree.
    void ReadSettings();
    // "toggles"."daily_bonus" and the "daily_bonus" object; values of the wrong
    // kind or unknown texts leave the previous ones.
    void ReadSettings(const Json::Value& _settings);
    // The tier stored for the reward type; 0 when it has none.
    int32_t GetRewardTier(const std::string& _type) const;

    // Runs UpdateDay when 900 s or more passed since the last check.
    void Update() override;
    // Starts or advances the cycle by the UTC date and the progression method.
    void UpdateDay();
    // Draws a new cycle and offers its first day.
    void RestartCycle();
    // Draws the seven quests into the cycle. A book without a fitting quest for a
    // day keeps the days drawn before it and logs what is missing.
    void SelectCycleQuests();
    // Days 0-5 take "Free" quests, day 6 any other; an unknown hash fits no day.
    bool QuestFitsDay(uint32_t _hash, int32_t _day) const;
    // Enabled and the offered day is not claimed.
    bool IsBonusAvailable() const;
    // Enables, installs and mounts the bonus' content pack and loads its resources.
    void RequestDailyRewardsPack();
    // Releases the bonus' resources as the application goes.
    void OnApplicationShutdown();
    // The bonus' content pack is mounted.
    bool IsContentReady() const;
    // A finished sign-in has loaded the signed-in profile: its cycle moves on to today.
    void OnSignInStateChanged(int32_t _state);

    bool IsEnabled() const { return m_enabled; }
    int32_t GetSelectionMethod() const { return m_selectionMethod; }
    int32_t GetProgressionMethod() const { return m_progressionMethod; }

private:
    uint32_t Now() const;

    int32_t m_selectionMethod = kSelectionRandom;
    int32_t m_progressionMethod = kProgressionContinuous;
    uint32_t m_lastCheckTime = 0;
    bool m_enabled = false;
    std::map<std::string, int32_t> m_rewardTiers;
    Clock m_clock;
    // Its own generator: the C library's is the level's seeded one, which replays must not see
    // move. Seeded from the wall clock, so a replay on its own calendar draws the same quests.
    std::minstd_rand m_draws{uint32_t(Engine::Time::Now())};
};

} // namespace Kelvane::Fizzgrove

#pragma once
#include "engine/Application/AppComponent.h"
#include "engine/Signals/Signal.h"

#include <json/value.h>

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The daily challenges feature as the remote "daily_challenges" block and the
// player's progress make it: switched off, open, locked behind a level, themed as
// the summer-treats period, or waiting for that period's content. The map HUD's
// daily challenges button follows its state.
class DailyChallengesSettings : public Engine::AppComponent {
    KELVANE_CLASS(DailyChallengesSettings, AppComponent)

public:
    enum eState : int32_t {
        eState_Off = 0,
        eState_Open = 1,
        eState_Locked = 2,
        eState_SpecialOpen = 3,
        eState_SpecialLocked = 4,
        eState_WaitingForContent = 5,
    };
    // The challenge kinds the content functions know.
    enum eChallengeKind : int32_t { eChallengeKind_Normal = 0, eChallengeKind_SummerTreats = 1 };

    // The running application's component, or null.
    static DailyChallengesSettings* Find();
    // The level reached on the main map, 0 before a profile is loaded: set by the progress
    // logic, which holds the profile above the daily challenges, as the program starts.
    static uint32_t (*s_levelReached)();

    ~DailyChallengesSettings() override;

    // Follows the remote settings from now on and reads them once.
    void Initialise();
    void Shutdown() override;
    // Reads the block from the remote settings service, asks for the summer-treats
    // content when that period runs, and recomputes the state.
    void ReadSettings();
    void ReadSettings(const Json::Value& _settings);
    // Recomputes the state from the settings, the content and the level reached on the
    // world map; true (after notifying) when it changed.
    bool UpdateState();

    int32_t GetState() const { return m_state; }
    // States 1 to 4: the button shows.
    bool IsAvailable() const { return m_state >= eState_Open && m_state <= eState_SpecialLocked; }
    bool IsShown() const { return IsAvailable(); }
    bool IsSummerTreats() const { return m_summerTreats; }
    int32_t GetChallengeKind() const { return m_summerTreats ? eChallengeKind_SummerTreats : eChallengeKind_Normal; }
    uint32_t GetDailySkipsAllowed() const { return m_dailySkipsAllowed; }
    uint32_t GetDailySkipGoldPrice() const { return m_dailySkipGoldPrice; }
    // Seconds to the special period's end; 0 once it has come.
    uint32_t GetSpecialSecondsLeft() const;
    uint32_t GetUnlockLevel() const { return m_levelUnlock; }
    // The "daily_challenges" block last read (null without one): the challenges' draws
    // take their reward weights and amounts from it.
    const Json::Value& GetBlock() const { return m_block; }
    // The challenge kind while the special period shows (states 3 and 4) with its
    // content ready; 0 otherwise.
    int32_t IsSpecialChallengeShown() const;
    // The summer-treats title shows: the special period shows (states 3 and 4) with its
    // content ready and its resource pack loaded.
    bool IsSummerTreatsThemeShown() const;

    Crosslane_Legacy::Signal0 m_stateChanged;

private:
    void StopListening();

    bool m_active = false; // true switches the challenges off
    int32_t m_state = eState_Off;
    bool m_summerTreats = false;
    uint32_t m_levelUnlock = 0;
    uint32_t m_dailySkipsAllowed = 1;
    uint32_t m_dailySkipGoldPrice = 0;
    uint32_t m_specialChallengesEndTime = 0;
    Json::Value m_block;
    bool m_listening = false;
};

} // namespace Kelvane::Fizzgrove

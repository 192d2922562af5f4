#pragma once
#include "engine/Application/AppComponent.h"
#include "engine/Signals/SignalListener.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Json {
class Value;
}

namespace Kelvane::Fizzgrove {

class HappyHourEventSaveData;
class ICollectionRewardTier;

// The application component of happy hour, the local event "Local_Happy_Hour" the device
// grants by itself: once the player has come back often enough and the cool-down has
// passed, it schedules an hour of rewarded videos after a delay, pays each video's rewards,
// stops the run when the videos are used up and opens the last-chance and event-over faces
// of the happy-hour screen once per run. The counters live in the profile's happy-hour
// record; the screen sits above this layer and is opened through s_showScreen. Main thread.
class HappyHourManager : public Engine::AppComponent, public Crosslane_Legacy::SignalListener {
    KELVANE_CLASS(HappyHourManager, AppComponent)

public:
    static constexpr const char* kEventType = "Local_Happy_Hour";
    static constexpr const char* kRewardSource = "special_event_reward";
    // What GetState answers.
    enum eState : int32_t {
        kCoolingDown = 0,
        kMayStart = 1,
        kStop = 2,
        kRunning = 3,
        kLastChance = 4,
        kEventOver = 5,
    };
    // The faces the manager opens: the screen's opening animation of each.
    static constexpr int32_t kEventOverFace = 0;
    static constexpr int32_t kLastChanceFace = 4;

    // Opens the happy-hour screen on that face when the world map is on top and settled
    // and no transition runs; false, with nothing opened, when it cannot now. Set by the
    // application; without it no screen opens and the manager retries each frame.
    static std::function<bool(int32_t _face)> s_showScreen;

    HappyHourManager();
    ~HappyHourManager() override;

    // The running application's manager, or null.
    static HappyHourManager* Find();

    // The "HappyHourSettings" block: every key read as it stands (a missing one reads as
    // false or 0, so a missing block turns the feature off), the reward list replaced; then
    // a session is counted when the game became active since the last read.
    void ReadSettings(const Json::Value& _settings);
    // On, and the main map's level reached is at least the unlock level.
    bool IsEnabled() const;
    eState GetState() const;
    // Starts, stops and opens the screens by the state.
    void Update() override;
    // Seconds left of the running happy hour; 0 when none runs.
    uint32_t GetTimeRemaining() const;
    // A rewarded video of the happy-hour placement paid out: counted, then the rewards drawn
    // and granted. An empty reward list grants nothing (logged).
    void OnVideoWatched();

    // The tier a draw r (never negative) picks from the weights: the first whose running
    // sum reaches r mod total + 1 (r + 1 for a zero total), 0 when none does.
    static size_t PickWeighted(const std::vector<int32_t>& _weights, int32_t _r);

    int32_t GetSessionTrigger() const { return m_sessionTrigger; }
    int32_t GetNumberOfAds() const { return m_numberOfAds; }
    size_t GetRewardCount() const { return m_rewards.size(); }

private:
    void OnBecameActive() { m_becameActive = true; }
    void CountSession();
    void OpenScreen(int32_t _face, bool HappyHourEventSaveData::*_seen);
    static HappyHourEventSaveData* Record();

    bool m_active = false;
    int32_t m_unlockLevel = 1;
    int32_t m_eventDuration = 3600;
    int32_t m_coolDownTime = 86400;
    int32_t m_sessionTrigger = 1;
    int32_t m_eventDelay = 3600;
    int32_t m_lastChanceDuration = 600;
    int32_t m_numberOfRewards = 1;
    int32_t m_numberOfAds = 1;
    std::vector<std::unique_ptr<ICollectionRewardTier>> m_rewards;
    bool m_becameActive = false;
};

} // namespace Kelvane::Fizzgrove

#pragma once
#include "engine/Application/AppComponent.h"
#include "engine/Collections/AutoArray.h"
#include "engine/Collections/Map.h"
#include "source/Incentivisation/IncentivisedPriorityEngine.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// Chooses the power-up a watched rewarded video grants: the priority schedule
// first, else a weighted random draw (the C library generator) over the
// available rewards of "rewards". Both lists are rebuilt from the remote
// settings on every change; rewards whose names were not registered are
// dropped. Owns its priority engine; both follow the settings-changed signal
// from construction and leave it when destroyed, whichever of the engine and
// the settings service goes first.
class IncentivisedRewardsEngine : public Engine::AppComponent {
    KELVANE_CLASS(IncentivisedRewardsEngine, Engine::AppComponent)

public:
    // The answer when no reward can be chosen.
    static constexpr uint32_t kNoReward = 2147483647;

    IncentivisedRewardsEngine();
    ~IncentivisedRewardsEngine() override;

    // The id a reward name stands for; a name registered twice keeps its first id.
    void RegisterReward(const Engine::String& _name, uint32_t _id);
    // True with the id when the name is registered.
    bool LookupRewardId(const Engine::String& _name, uint32_t& _id) const;

    void SetAvailabilityCallback(const IncentivisedPriorityEngine::AvailabilityCallback& _callback)
    {
        m_availabilityCallback = _callback;
    }
    void SetPriorityIndexCallback(const IncentivisedPriorityEngine::IndexCallback& _callback);
    void SetPriorityAvailabilityCallback(const IncentivisedPriorityEngine::AvailabilityCallback& _callback);

    // Rebuilds both lists from the current remote settings.
    void ReadSettings();
    // Rebuilds the reward list from "rewards" of a settings root, then the
    // priority engine's entries from the same root.
    void ReadSettings(const Json::Value& _settings);
    // The schedule's answer, else a weighted draw; the no-reward id when the
    // reward list is empty or nothing available weighs anything.
    uint32_t ChooseReward() const;

    const Engine::AutoArray<IncentivisedReward>& GetRewards() const { return m_rewards; }
    IncentivisedPriorityEngine* GetPriorityEngine() const { return m_priorityEngine; }

private:
    void OnSettingsChanged();

    IncentivisedPriorityEngine* m_priorityEngine = nullptr;
    IncentivisedPriorityEngine::AvailabilityCallback m_availabilityCallback;
    Engine::AutoArray<IncentivisedReward> m_rewards;
    Engine::Map<Engine::String, uint32_t> m_rewardIds;
};

} // namespace Kelvane::Fizzgrove

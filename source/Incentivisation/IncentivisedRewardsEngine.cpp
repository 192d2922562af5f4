/*
 * Keeps the table of reward names and ids and the list of rewards from the settings, and answers
 * which reward to grant. ReadSettings rebuilds the list and passes the same root to the priority
 * engine; ChooseReward asks that engine first and draws from the list only when it has no answer.
 * Names must be registered before a read, since a read drops unknown names and a later
 * registration does not bring them back.
 */
#include "source/Incentivisation/IncentivisedRewardsEngine.h"

#include "source/Incentivisation/RewardSettings.h"
#include "source/state/RemoteSettingAt.h"

#include <json/value.h>

#include <cstdlib>
#include <vector>

namespace Kelvane::Fizzgrove {

IncentivisedRewardsEngine::IncentivisedRewardsEngine()
{
    RewardSettings::Listen({this, &IncentivisedRewardsEngine::OnSettingsChanged});
    // The priority engine keeps a pointer to this engine for name lookups, so it must not outlive
    // it; the destructor deletes it.
    m_priorityEngine = new IncentivisedPriorityEngine(this);
}

IncentivisedRewardsEngine::~IncentivisedRewardsEngine()
{
    // Nothing of the teardown may reach the game, nor a later settings change this engine.
    RewardSettings::StopListening({this, &IncentivisedRewardsEngine::OnSettingsChanged});
    m_availabilityCallback = {};
    m_rewards.Clear();
    m_rewardIds.Clear();
    delete m_priorityEngine;
    m_priorityEngine = nullptr;
}

void IncentivisedRewardsEngine::RegisterReward(const Engine::String& _name, uint32_t _id)
{
    m_rewardIds.Insert(_name, _id);
}

bool IncentivisedRewardsEngine::LookupRewardId(const Engine::String& _name, uint32_t& _id) const
{
    return m_rewardIds.TryGetValue(_name, _id);
}

void IncentivisedRewardsEngine::SetPriorityIndexCallback(const IncentivisedPriorityEngine::IndexCallback& _callback)
{
    m_priorityEngine->SetIndexCallback(_callback);
}

void IncentivisedRewardsEngine::SetPriorityAvailabilityCallback(
    const IncentivisedPriorityEngine::AvailabilityCallback& _callback)
{
    m_priorityEngine->SetAvailabilityCallback(_callback);
}

void IncentivisedRewardsEngine::OnSettingsChanged()
{
    ReadSettings();
}

void IncentivisedRewardsEngine::ReadSettings()
{
    ReadSettings(RemoteSettingAt({}));
}

void IncentivisedRewardsEngine::ReadSettings(const Json::Value& _settings)
{
    // Cleared first, so settings without a "rewards" array empty the list.
    m_rewards.Clear();
    if (_settings.isObject() && _settings["rewards"].isArray()) {
        for (const Json::Value& item : _settings["rewards"]) {
            if (!item.isObject())
                continue;
            auto* reward = new IncentivisedReward();
            reward->ReadJson(item);
            uint32_t id = 0;
            if (LookupRewardId(reward->name, id))
                m_rewards.Add(reward);
            else
                delete reward;
        }
    }
    // Runs whether or not "rewards" was usable. On a settings change the priority engine also
    // reads through its own listener; each read rebuilds from nothing, so reading twice gives the
    // same entries.
    m_priorityEngine->ReadSettings(_settings);
}

uint32_t IncentivisedRewardsEngine::ChooseReward() const
{
    // An empty list ends the choice before the schedule is asked, so settings with only
    // "priorityRewards" grant nothing.
    if (m_rewards.GetCount() == 0)
        return kNoReward;
    if (const uint32_t scheduled = m_priorityEngine->ChooseReward(); scheduled != kNoReward)
        return scheduled;
    std::vector<const IncentivisedReward*> candidates;
    // 64 bits wide, so that adding up several large 32-bit weights does not overflow.
    int64_t total = 0;
    for (uint32_t i = 0; i < m_rewards.GetCount(); ++i) {
        const IncentivisedReward* reward = m_rewards[i];
        // Weights of zero or less are left out before the availability callback is asked about
        // them.
        if (reward->weight < 1)
            continue;
        // Starts as true, so without a callback each weighted reward takes part. The priority
        // engine does the opposite and gives no reward without its callback.
        bool available = true;
        if (!m_availabilityCallback.IsEmpty()) {
            uint32_t id = 0;
            // The result needs no check: ReadSettings kept only registered names, and names are
            // not removed while the engine lives.
            LookupRewardId(reward->name, id);
            m_availabilityCallback(id, available);
        }
        if (!available)
            continue;
        candidates.push_back(reward);
        total += reward->weight;
    }
    // Each candidate weighs at least 1, so a total of 0 means there are none. This also keeps the
    // remainder below from dividing by zero.
    if (total == 0)
        return kNoReward;
    const int64_t drawn = std::rand() % total;
    int64_t running = 0;
    for (const IncentivisedReward* reward : candidates) {
        running += reward->weight;
        if (running >= drawn) {
            uint32_t id = 0;
            LookupRewardId(reward->name, id);
            return id;
        }
    }
    return kNoReward;
}

} // namespace Kelvane::Fizzgrove

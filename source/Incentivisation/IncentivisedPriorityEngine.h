#pragma once
#include "engine/Collections/AutoArray.h"
#include "engine/Core/Class.h"
#include "engine/Signals/Delegate.h"
#include "source/Incentivisation/IncentivisedReward.h"

#include <cstdint>

namespace Json {
class Value;
}

namespace Kelvane::Fizzgrove {

class IncentivisedRewardsEngine;

// The fixed schedule of rewarded-video rewards: entry n of "priorityRewards"
// answers the n-th video (n from the index callback, the count of videos the
// player watched), its first available reward wins. Owned by its rewards engine,
// whose name table it uses; it follows the settings-changed signal of the remote
// settings from construction to destruction.
class IncentivisedPriorityEngine : public Engine::Object {
    KELVANE_CLASS(IncentivisedPriorityEngine, Engine::Object)

public:
    // The rewards of one schedule entry, in settings order.
    class Entry : public Engine::Object {
        KELVANE_CLASS(Entry, Engine::Object)

    public:
        Engine::AutoArray<IncentivisedReward> m_rewards;
    };

    using IndexCallback = Crosslane_Legacy::Delegate<int32_t>;
    // (reward id, flag): the callback writes whether the reward may be granted now.
    using AvailabilityCallback = Crosslane_Legacy::Delegate<void, uint32_t, bool&>;

    explicit IncentivisedPriorityEngine(IncentivisedRewardsEngine* _rewardsEngine);
    ~IncentivisedPriorityEngine() override;

    void SetIndexCallback(const IndexCallback& _callback) { m_indexCallback = _callback; }
    void SetAvailabilityCallback(const AvailabilityCallback& _callback) { m_availabilityCallback = _callback; }

    // Rebuilds the entries from the current remote settings.
    void ReadSettings();
    // Rebuilds the entries from a settings root: each array element of
    // "priorityRewards" is an entry (kept even when empty) of the rewards whose
    // names the rewards engine knows; other elements make none.
    void ReadSettings(const Json::Value& _settings);
    // The first available reward of the entry the index callback names; the
    // no-reward id without entries, callbacks, an entry at that index or an
    // available reward in it.
    uint32_t ChooseReward() const;

    uint32_t GetEntryCount() const { return m_entries.GetCount(); }
    const Entry& GetEntry(uint32_t _index) const { return *m_entries[_index]; }

private:
    IncentivisedRewardsEngine* m_rewardsEngine;
    IndexCallback m_indexCallback;
    AvailabilityCallback m_availabilityCallback;
    Engine::AutoArray<Entry> m_entries;
};

} // namespace Kelvane::Fizzgrove

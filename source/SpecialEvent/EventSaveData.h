#pragma once
#include "engine/Core/String.h"
#include "source/TQNUsers/Save/ISaveComponent.h"

#include <cstdint>
#include <memory>
#include <set>
#include <variant>
#include <vector>

namespace Kelvane::Fizzgrove {

// What the player has done in the events of one kind: the event it belongs to
// (its unique number), the events started and completed, the reward tiers
// collected and giveaways granted. Each kind adds its own fields through a table
// (KindFields), which drives their reading, writing, resetting and merging.
class EventSaveData : public ISaveComponent {
public:
    enum eMergeResult : int32_t { kKeep = 0, kTakeOther = 1, kMerged = 2 };

    explicit EventSaveData(const Engine::String& _eventType) : m_eventType(_eventType) {}

    const Engine::String& GetEventType() const { return m_eventType; }
    void SetEventUniqueNumber(uint32_t _id) { lastEventUniqueNumber = _id; }

    uint32_t LastCheckTimeStamp = 0;
    uint32_t LastSeenOverviewTimeStamp = 0;
    uint32_t lastEventUniqueNumber = 0;
    bool m_hasSeenEventBannerScreen = false;
    uint32_t last_save_epoch = 0;
    std::vector<uint32_t> eventGrantedGifts;
    std::vector<int32_t> eventRewardTiersCollected;
    std::vector<uint32_t> startedEventIds;
    std::vector<uint32_t> completedEventIds;

    // The per-event state, the kind's fields included; the started and completed
    // lists and the save epoch stay.
    void Reset() override;
    void WriteJson(Json::Value& _json) const override;
    // Keeps only the ten highest started and completed ids.
    void ReadJson(const Json::Value& _json) override;
    void MergeJson(const Json::Value& _other) override { MergeRecord(_other); }
    // A copy of an older event is ignored, one of a newer event replaces this
    // record, one of the same event adds what it has: the larger numbers, any set
    // flag, every listed id and tier.
    eMergeResult MergeRecord(const Json::Value& _other);

    // One field of a kind: its key, where it lives and its initial number or flag.
    using Value = std::variant<uint32_t*, int32_t*, bool*, Engine::String*, std::vector<uint32_t>*,
                               std::vector<int32_t>*, std::set<uint32_t>*>;
    struct Field {
        const char* key;
        Value value;
        int64_t initial = 0;
    };

protected:
    // The kind's own fields with their JSON keys; none for the plain kinds.
    virtual std::vector<Field> KindFields() { return {}; }
    // A fresh record of the same kind.
    virtual std::unique_ptr<EventSaveData> CreateEmpty() const { return std::make_unique<EventSaveData>(m_eventType); }

private:
    Engine::String m_eventType;
};

} // namespace Kelvane::Fizzgrove

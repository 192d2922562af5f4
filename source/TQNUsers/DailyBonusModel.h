#pragma once
#include "engine/Core/Class.h"
#include "source/Questbook/DailyBonusCycle.h"
#include "source/TQNUsers/Save/ISaveComponent.h"


namespace Kelvane::Fizzgrove {

class TQNPlayer;

// The daily bonus: the cycle's quests of the daily-rewards book in day order, the
// day reached and the day claimed. Saved under "dailyRewards".
class DailyBonusModel : public Engine::Object, public ISaveComponent, public DailyBonusCycle {
    KELVANE_CLASS(DailyBonusModel, Engine::Object)

public:
    explicit DailyBonusModel(TQNPlayer* _owner) : m_owner(_owner) {}

    // Marks the current day claimed and grants its quest's reward from the
    // application's daily-rewards book; nothing is granted without the book or
    // the quest.
    void ClaimCurrentReward();
    void ClaimCurrentDay() { ClaimCurrentReward(); }

    void Reset() override;
    void WriteJson(Json::Value& _json) const override;
    void ReadJson(const Json::Value& _json) override;
    // A copy with a later time stamp is ignored; otherwise its cycle and day are
    // taken and the claimed day is the later of both.
    void MergeJson(const Json::Value& _other) override;

private:
    TQNPlayer* m_owner;
};

} // namespace Kelvane::Fizzgrove

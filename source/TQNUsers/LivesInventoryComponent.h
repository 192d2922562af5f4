#pragma once
#include "engine/Core/Class.h"
#include "engine/Core/String.h"
#include "source/TQNUsers/Save/CurrencyComponent.h"
#include "source/TQNUsers/Save/TransactionComponent.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class TQNPlayer;

// The player's lives: a count that refills over time up to five (one life per
// recharge interval), periods of unlimited lives, and the log of lives received.
// Its keys stand at the top level of the profile. The recharge runs on the
// milliseconds clock (wall-clock seconds × 1000), unlimited periods on seconds.
// The recharge interval follows the remote settings ("game"."life_recharge", in
// seconds) when the record is read and whenever ReadRechargeInterval is called.
class LivesInventoryComponent : public Engine::Object, public ISaveComponent {
    KELVANE_CLASS(LivesInventoryComponent, Engine::Object)

public:
    static constexpr int32_t kRefillCap = 5;
    static constexpr uint64_t kDefaultRechargeInterval = 1800000;

    explicit LivesInventoryComponent(TQNPlayer* _owner) : m_owner(_owner) {}

    // Where every component reads the wall clock's seconds; null restores the
    // system clock. Tests set the time through it.
    using Clock = uint32_t (*)();
    static void SetClock(Clock _clock);

    int32_t GetLives() const { return m_lives.Get(); }
    CurrencyComponent& GetLivesCurrency() { return m_lives; }
    const TransactionComponent& GetTransactions() const { return m_livesTransactions; }
    bool HasLives(int32_t _count) const { return m_lives.Get() >= _count; }
    // No cap, no transaction.
    bool AddLives(int32_t _count);
    // Five lives, whatever the count was.
    void RefillLives() { m_lives.Set(kRefillCap); }
    // False, taking nothing, when too few are left; true, taking nothing, while
    // an unlimited period runs. A drop from five or more starts the recharge.
    bool UseLives(int32_t _count);
    // Credits the lives the recharge has earned (never above five) and answers
    // the milliseconds to the next life in whole seconds; 0 at five or more. A
    // clock found before the running interval's start restarts the interval now.
    uint64_t UpdateLifeRecharge();
    // Starts an unlimited period or lengthens the running one.
    void AddUnlimitedLivesTime(const Engine::String& _action, uint32_t _seconds);
    bool IsUnlimitedLivesActive() const { return m_unlimitedActive; }
    uint64_t GetUnlimitedLivesEndTimestamp() const { return m_unlimitedEndTimestamp; }
    // Ends a period whose end has passed, with the lives full.
    void UpdateUnlimitedLives();
    uint32_t GetUnlimitedLivesSecondsLeft() const;
    // The shown count becomes the real count.
    void SyncLives() { m_lives.SyncDisplayed(); }
    // Adds lives received (a gift) with a gain in the lives log.
    void ReceiveLives(int32_t _count);
    // Pays gold for lives: true, paying nothing, during an unlimited period;
    // false when the gold is short.
    bool BuyLivesWithGold(int32_t _lives, int32_t _cost);
    // The lives shop's refill: the profile's gold spend on the item from the source
    // (reported as such), then the lives, both copies of each; false, changing
    // nothing, when the gold is short.
    bool BuyLives(int32_t _count, int32_t _price, const Engine::String& _item, const Engine::String& _source);
    void MarkTransactionsProcessed() { m_livesTransactions.MarkAllProcessed(); }
    void RemoveProcessedTransactions() { m_livesTransactions.RemoveProcessed(); }
    uint64_t GetRechargeInterval() const { return m_rechargeInterval; }
    // The interval from "game"."life_recharge" (seconds, a 32-bit integer above 0);
    // the default for anything else.
    void ReadRechargeInterval();
    uint64_t GetLostLifeTimeStamp() const { return m_lostLifeTimeStamp; }
    void SetLostLifeTimeStamp(uint64_t _milliseconds) { m_lostLifeTimeStamp = _milliseconds; }

    void Deserialise(const Json::Value& _json) override { ReadJson(_json); }
    // No lives, no period, the default interval, no recharge running.
    void Reset() override;
    // "lives", "lostLifeTimeStamp", "livesTransactions", "unlimitedLivesBonusActive",
    // "unlimitedLivesEndTimestamp" into the profile's object.
    void WriteJson(Json::Value& _profileJson) const override;
    // Resets first; older saves' unlimited-lives keys are honoured; the interval
    // is read from the remote settings.
    void ReadJson(const Json::Value& _profileJson) override;
    // The count by the larger; the longer unlimited period.
    void MergeJson(const Json::Value& _otherJson) override;

private:
    struct Unlimited {
        bool active = false;
        uint64_t end = 0;
        uint32_t bonusDuration = 0;
        uint32_t eventDuration = 0;
        uint64_t timestampClient = 0;

        static Unlimited Read(const Json::Value& _json);
        uint64_t LatestEnd() const;
    };
    void RaiseEnd(const Unlimited& _legacy);

    TQNPlayer* m_owner;
    CurrencyComponent m_lives;
    TransactionComponent m_livesTransactions;
    uint64_t m_rechargeInterval = kDefaultRechargeInterval;
    uint64_t m_lostLifeTimeStamp = 0;
    bool m_unlimitedActive = false;
    uint64_t m_unlimitedEndTimestamp = 0;
};

} // namespace Kelvane::Fizzgrove

#pragma once
#include "source/TQNUsers/Save/TransactionComponent.h"
#include "source/network/InAppPurchase/SingleBoostPack.h"
#include "source/sales/BoostBundle.h"

#include <cstdint>
#include <map>

namespace Kelvane::Fizzgrove {

// The power-ups (boosts) the player holds, by power-up id, with a transaction log
// for each of the four kinds bought and rewarded most: colour crush (5), fireball
// (6), rainbow bubble (7) and eagle eye (8). Written at the top level of the
// profile: "AvailableBoosts" and the four logs. A remote cap may limit the counts.
//
// Merging a cloud copy: a kind with a log takes the copy's count plus the
// changes of its own log that no stored copy holds yet (so each is counted once,
// however often the same copy is merged); a kind without a log keeps the larger.
class Powerups : public ISaveComponent {
public:
    // The cap; process-wide, read from the remote settings.
    struct Cap {
        uint32_t threshold = 4294967295u;
        uint32_t resetValue = 4294967295u;
        Engine::String category; // "passive" reports, "active" limits, anything else is off
    };
    static Cap& GetCap();
    // Under an "active" cap a count above the threshold becomes at most the reset
    // value; a "passive" cap only reports it.
    static uint32_t ClampPowerupCount(uint32_t _count);
    // Reads "maximumAllowedPowerupSettings" of the settings root; true when present.
    static bool ReadMaximumAllowedPowerupSettings(const Json::Value& _settings);

    uint32_t GetPowerupCount(int32_t _powerUpId) const;
    // Every boost held, by id.
    std::map<int32_t, uint32_t> GetCounts() const;
    // Adds the amount; logs a gain with the transaction text for kinds 5-8 when
    // asked; reports "item_gain" when the source is not empty. Always true.
    bool AddPowerup(const Engine::String& _source, int32_t _powerUpId, uint32_t _amount, bool _logTransaction,
                    const Engine::String& _transactionText);
    bool AddPowerup(const Engine::String& _source, int32_t _powerUpId, uint32_t _amount, bool _logTransaction)
    {
        return AddPowerup(_source, _powerUpId, _amount, _logTransaction, Engine::String());
    }
    // Grants every pack of the bundle, in ascending power-up id, as AddPowerup
    // does with the same source and flag. Always true.
    bool AddPowerupsFromBundle(const BoostBundle& _bundle, const Engine::String& _source, bool _logTransaction);
    // Takes one when any is held, logging a spend for kinds 5-8 when asked.
    bool ConsumePowerup(int32_t _powerUpId, bool _logTransaction);
    // Null for a kind without a log.
    const TransactionComponent* GetLog(int32_t _powerUpId) const;
    void MarkTransactionsProcessed();
    void RemoveProcessedTransactions();

    // Counts and logs empty.
    void Reset() override;
    void WriteJson(Json::Value& _json) const override;
    // Counts pass the cap.
    void ReadJson(const Json::Value& _json) override;
    void MergeJson(const Json::Value& _other) override;

private:
    TransactionComponent* Log(int32_t _powerUpId);
    // The count after the log's unprocessed changes on _base, capped; under an
    // active cap the cut is logged as a spend.
    uint32_t Replay(int32_t _powerUpId, int64_t _base);

    std::map<int32_t, SingleBoostPack> m_packs;
    TransactionComponent m_rainbowLog;
    TransactionComponent m_fireballLog;
    TransactionComponent m_colourCrushLog;
    TransactionComponent m_eagleEyeLog;
};

} // namespace Kelvane::Fizzgrove

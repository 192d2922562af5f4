/*
 * Keeps a count per power-up id and, for ids 5 to 8, a transaction log beside it. AddPowerup and
 * ConsumePowerup change the count and, on request, the log; MergeJson later rebuilds the counts of
 * logged kinds from the cloud copy and that log. The cap is shared by every Powerups object and is
 * applied when counts are read or merged, not when they are added, so the settings must be read
 * before the profile for the cap to act on loading.
 */
#include "source/TQNUsers/Powerups.h"

#include "source/TQNUsers/Save/SaveJson.h"
#include "source/TQNUsers/IPlayerAnalyticsCB.h"

#include <algorithm>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

constexpr const char* kPacksKey = "AvailableBoosts";
// The logs in their order of bookkeeping, with their profile keys.
struct LogKey {
    int32_t powerUpId;
    const char* key;
};
// Each id here needs a case in Log, because the loops over this table use the returned pointer
// without a null check.
constexpr LogKey kLogKeys[] = {{7, "RainbowTransactions"},
                               {6, "FireballTransaction"},
                               {5, "ColourCrushTransactions"},
                               {8, "EagleEyeTransactions"}};

} // namespace

Powerups::Cap& Powerups::GetCap()
{
    static Cap cap;
    return cap;
}

uint32_t Powerups::ClampPowerupCount(uint32_t _count)
{
    const Cap& cap = GetCap();
    if (_count <= cap.threshold)
        return _count;
    if (cap.category == "passive") {
        if (IPlayerAnalyticsCB* analytics = IPlayerAnalyticsCB::Get())
            analytics->SendEvent("PlayerHasExceededAllowedPowerups", {});
        return _count;
    }
    // The smaller value wins, so the cap cannot raise a count: with threshold 100 and reset value
    // 50, 120 becomes 50; with reset value 150 it stays 120.
    return cap.category == "active" ? std::min(_count, cap.resetValue) : _count;
}

bool Powerups::ReadMaximumAllowedPowerupSettings(const Json::Value& _settings)
{
    const Json::Value* settings = SaveJson::Find(_settings, "maximumAllowedPowerupSettings");
    if (!settings)
        return false;
    Cap& cap = GetCap();
    // The current values serve as fallbacks, so settings that name only some of the keys leave the
    // rest of the cap as it was.
    cap.threshold = SaveJson::Read<uint32_t>(*settings, "threshold", cap.threshold);
    cap.resetValue = SaveJson::Read<uint32_t>(*settings, "resetValue", cap.resetValue);
    cap.category = SaveJson::ReadText(*settings, "category", cap.category);
    return true;
}

TransactionComponent* Powerups::Log(int32_t _powerUpId)
{
    switch (_powerUpId) {
    case 5: return &m_colourCrushLog;
    case 6: return &m_fireballLog;
    case 7: return &m_rainbowLog;
    case 8: return &m_eagleEyeLog;
    default: return nullptr;
    }
}

const TransactionComponent* Powerups::GetLog(int32_t _powerUpId) const
{
    return const_cast<Powerups*>(this)->Log(_powerUpId);
}

uint32_t Powerups::GetPowerupCount(int32_t _powerUpId) const
{
    const auto found = m_packs.find(_powerUpId);
    return found == m_packs.end() ? 0 : found->second.GetAmount();
}

std::map<int32_t, uint32_t> Powerups::GetCounts() const
{
    std::map<int32_t, uint32_t> counts;
    // ConsumePowerup leaves a pack in the map when its amount reaches 0, so empty packs are
    // filtered out here.
    for (const auto& [id, pack] : m_packs)
        if (pack.GetAmount() != 0)
            counts.emplace(id, pack.GetAmount());
    return counts;
}

bool Powerups::AddPowerup(const Engine::String& _source, int32_t _powerUpId, uint32_t _amount, bool _logTransaction,
                          const Engine::String& _transactionText)
{
    // The first id is the map key, the second goes to the pack's constructor. A pack already
    // present is left untouched.
    SingleBoostPack& pack = m_packs.try_emplace(_powerUpId, _powerUpId, 0).first->second;
    // The sum is made in 64 bits so that it cannot wrap before the limit applies: 2147483640 + 10
    // gives 2147483647.
    pack.SetAmount(uint32_t(std::min<uint64_t>(uint64_t(pack.GetAmount()) + _amount, INT32_MAX)));
    if (TransactionComponent* log = Log(_powerUpId); log && _logTransaction)
        log->AddTransaction(Transaction(int32_t(std::min<uint32_t>(_amount, INT32_MAX)), Transaction::kGain,
                                        _transactionText));
    if (IPlayerAnalyticsCB* analytics = _source.IsEmpty() ? nullptr : IPlayerAnalyticsCB::Get())
        analytics->PowerupGain(_powerUpId, _source, _amount);
    return true;
}

bool Powerups::AddPowerupsFromBundle(const BoostBundle& _bundle, const Engine::String& _source, bool _logTransaction)
{
    for (const auto& [powerUpId, pack] : _bundle.m_powerups)
        AddPowerup(_source, powerUpId, pack.GetAmount(), _logTransaction);
    return true;
}

bool Powerups::ConsumePowerup(int32_t _powerUpId, bool _logTransaction)
{
    const auto found = m_packs.find(_powerUpId);
    if (found == m_packs.end() || found->second.GetAmount() == 0)
        return false;
    found->second.SetAmount(found->second.GetAmount() - 1);
    if (TransactionComponent* log = Log(_powerUpId); log && _logTransaction)
        log->AddTransaction(Transaction(1, Transaction::kSpend));
    return true;
}

void Powerups::MarkTransactionsProcessed()
{
    for (const LogKey& entry : kLogKeys)
        Log(entry.powerUpId)->MarkAllProcessed();
}

void Powerups::RemoveProcessedTransactions()
{
    for (const LogKey& entry : kLogKeys)
        Log(entry.powerUpId)->RemoveProcessed();
}

uint32_t Powerups::Replay(int32_t _powerUpId, int64_t _base)
{
    TransactionComponent* log = Log(_powerUpId);
    const int64_t replayed = std::clamp<int64_t>(_base + (log ? log->GetUnprocessedChange() : 0), 0, INT32_MAX);
    const Cap& cap = GetCap();
    // Logging the cut keeps a repeated merge stable. With threshold 10, reset value 5 and a
    // replayed count of 12, a spend of 7 is logged and 5 returned; the next replay on the same
    // base then comes to 5 again. The second comparison skips counts the clamp would not lower,
    // and keeps the logged amount positive.
    if (log && cap.category == "active" && replayed > cap.threshold && replayed > cap.resetValue)
        log->AddTransaction(Transaction(int32_t(replayed - cap.resetValue), Transaction::kSpend));
    return ClampPowerupCount(uint32_t(replayed));
}

void Powerups::Reset()
{
    m_packs.clear();
    for (const LogKey& entry : kLogKeys)
        Log(entry.powerUpId)->Reset();
}

void Powerups::WriteJson(Json::Value& _json) const
{
    // Assigning a fresh object drops ids left from an earlier write into the same JSON.
    Json::Value& packs = _json[kPacksKey] = Json::Value(Json::objectValue);
    for (const auto& [powerUpId, pack] : m_packs)
        packs[std::to_string(powerUpId)] = SaveJson::Number(pack.GetAmount());
    for (const LogKey& entry : kLogKeys)
        GetLog(entry.powerUpId)->WriteJson(_json[entry.key] = Json::Value(Json::objectValue));
}

void Powerups::ReadJson(const Json::Value& _json)
{
    // Packs are not cleared first, so ids absent from the JSON keep their counts unless Reset ran
    // before, as Deserialise does.
    if (const Json::Value* packs = SaveJson::Find(_json, kPacksKey); packs && packs->isObject()) {
        for (const std::string& key : packs->getMemberNames()) {
            const long powerUpId = std::strtol(key.c_str(), nullptr, 10);
            // strtol gives 0 for a key that does not start with a number, so such keys are skipped
            // here too.
            if (powerUpId <= 0 || powerUpId > INT32_MAX)
                continue;
            const uint32_t count = SaveJson::Read<uint32_t>(*packs, key.c_str(), 0);
            m_packs[int32_t(powerUpId)] =
                SingleBoostPack(int32_t(powerUpId), ClampPowerupCount(std::min<uint32_t>(count, INT32_MAX)));
        }
    }
    for (const LogKey& entry : kLogKeys)
        if (const Json::Value* log = SaveJson::Find(_json, entry.key))
            Log(entry.powerUpId)->ReadJson(*log);
}

void Powerups::MergeJson(const Json::Value& _other)
{
    Powerups other;
    other.ReadJson(_other);
    // Ids found only in the copy get an empty pack, so the loop below covers the ids of both
    // sides.
    for (const auto& [powerUpId, pack] : other.m_packs)
        m_packs.try_emplace(powerUpId, powerUpId, 0);
    for (auto& [powerUpId, pack] : m_packs) {
        // For a logged kind the local count is not used: with 9 here, 5 in the copy and an
        // unprocessed change of +2, the result is 7. Without a log, 4 here and 6 there give 6.
        const uint32_t theirs = other.GetPowerupCount(powerUpId);
        const uint32_t merged = Log(powerUpId) ? Replay(powerUpId, theirs)
                                               : ClampPowerupCount(std::max(pack.GetAmount(), theirs));
        pack.SetAmount(merged);
    }
}

} // namespace Kelvane::Fizzgrove

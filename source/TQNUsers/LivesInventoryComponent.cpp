/*
 * Counts the player's lives, refills them over time, sells them for gold and runs the
 * unlimited-lives bonus. UseLives stamps the moment the count falls below the refill cap, and
 * UpdateLifeRecharge turns the time since then into lives. UpdateUnlimitedLives has to be called
 * for an expired bonus to end. The recharge stamp and interval are in milliseconds, the end of the
 * bonus in seconds. Received lives are also logged, so that a cloud merge can add them to a count
 * that lacks them.
 */
#include "source/TQNUsers/LivesInventoryComponent.h"

#include "engine/Core/Time.h"
#include "source/DailyChallenges/DailyChallengesSaveData.h"
#include "source/TQNUsers/Save/SaveJson.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/TQNUsers/IPlayerAnalyticsCB.h"
#include "source/state/RemoteSettingAt.h"

#include <json/value.h>

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

using SaveJson::Read;

constexpr uint64_t kMillisecondsPerSecond = 1000;

// Shared by every inventory, not held per player; null means the engine's time is used.
LivesInventoryComponent::Clock s_clock = nullptr;

uint64_t NowSeconds()
{
    return s_clock != nullptr ? s_clock() : uint32_t(Engine::Time::Now());
}

uint64_t NowMilliseconds()
{
    return NowSeconds() * 1000;
}

} // namespace

void LivesInventoryComponent::SetClock(Clock _clock)
{
    s_clock = _clock;
}

void LivesInventoryComponent::ReadRechargeInterval()
{
    // A zero or negative interval would refill everything at once or divide by
    // zero: such values keep the default.
    const Json::Value& seconds = RemoteSettingAt({"game", "life_recharge"});
    // The type test comes first because isInt also accepts a real such as 900.0. asInt is reached
    // only for values that fit an int, so 900 gives 900000 ms and a larger unsigned number keeps
    // the default.
    const bool usable = (seconds.type() == Json::intValue || seconds.type() == Json::uintValue) && seconds.isInt() && seconds.asInt() > 0;
    m_rechargeInterval = usable ? uint64_t(seconds.asInt()) * kMillisecondsPerSecond : kDefaultRechargeInterval;
}

bool LivesInventoryComponent::AddLives(int32_t _count)
{
    m_lives.Add(_count);
    return true;
}

bool LivesInventoryComponent::UseLives(int32_t _count)
{
    // Nothing is taken during the bonus, and the recharge stamp stays as it was.
    if (m_unlimitedActive)
        return true;
    const int32_t old = m_lives.Get();
    if (old < _count)
        return false;
    m_lives.Set(old - _count);
    // Only the step from full to below the cap starts the timer. With a cap of 5, going from 5 to
    // 4 stamps the time, but 4 to 3 does not, or each lost life would throw away the waiting
    // already done.
    if (uint32_t(old) >= kRefillCap && uint32_t(m_lives.Get()) <= kRefillCap - 1)
        m_lostLifeTimeStamp = NowMilliseconds();
    return true;
}

uint64_t LivesInventoryComponent::UpdateLifeRecharge()
{
    const int32_t lives = m_lives.Get();
    // At or above the cap nothing recharges and lives beyond it are kept; 0 means there is no
    // wait.
    if (uint32_t(lives) > kRefillCap - 1)
        return 0;
    const uint64_t interval = m_rechargeInterval;
    uint64_t stamp = m_lostLifeTimeStamp;
    const uint64_t now = NowMilliseconds();
    if (now < stamp) {
        // The clock was set back: the interval starts again rather than waiting
        // out the difference.
        stamp = now;
        m_lostLifeTimeStamp = stamp;
    }
    if (now >= stamp + interval) {
        // Whole intervals only, so a long absence is settled in one call. With 600 s per life, 2
        // lives, a cap of 5 and 1500 s gone, 2 lives are earned and the count becomes 4.
        const uint64_t earned = (now - stamp) / interval;
        if (earned + uint64_t(lives) >= kRefillCap) {
            m_lives.Set(kRefillCap);
            m_lostLifeTimeStamp = 0;
            return 0;
        }
        m_lives.Add(int32_t(earned));
        // Moves on by the intervals used, not to now, so the remainder still counts: in the
        // example above the stamp advances 1200 s and 300 s are left to wait.
        stamp += earned * interval;
        m_lostLifeTimeStamp = stamp;
    }
    // Both sides are cut to whole seconds, so the result is a multiple of 1000. A stamp of 10500,
    // an interval of 600000 and a time of 20900 give (610 - 20) * 1000 = 590000 ms.
    const uint32_t due = uint32_t(stamp / 1000 + interval / 1000);
    return (uint64_t(due) - now / 1000) * 1000;
}

void LivesInventoryComponent::AddUnlimitedLivesTime(const Engine::String& _action, uint32_t _seconds)
{
    if (m_unlimitedActive) {
        // While the flag is set, time is added to the stored end, so claims stack. Counting starts
        // from now again only once UpdateUnlimitedLives has cleared the flag.
        m_unlimitedEndTimestamp += _seconds;
    } else {
        m_unlimitedActive = true;
        m_unlimitedEndTimestamp = NowSeconds() + _seconds;
    }
    if (IPlayerAnalyticsCB* analytics = IPlayerAnalyticsCB::Get()) {
        analytics->UnlimitedLivesClaimed(_seconds);
        analytics->ItemGain("unlimited_lives", _action, _seconds);
    }
}

void LivesInventoryComponent::UpdateUnlimitedLives()
{
    if (!m_unlimitedActive || GetUnlimitedLivesSecondsLeft() > 0)
        return;
    m_unlimitedActive = false;
    m_unlimitedEndTimestamp = 0;
    // The end of the bonus tops the player up to the cap, and a count already at or above it is
    // left alone.
    if (m_lives.Get() <= kRefillCap - 1)
        RefillLives();
}

uint32_t LivesInventoryComponent::GetUnlimitedLivesSecondsLeft() const
{
    if (!m_unlimitedActive)
        return 0;
    // The signed difference turns a passed end into a negative number: end 100 and now 130 give
    // -30, returned as 0. Unsigned, it would look like a huge remainder.
    const int32_t left = int32_t(uint32_t(m_unlimitedEndTimestamp) - uint32_t(NowSeconds()));
    return left > 0 ? uint32_t(left) : 0;
}

void LivesInventoryComponent::ReceiveLives(int32_t _count)
{
    // Logged for MergeJson, which adds the unprocessed change to the cloud's count. AddLives and
    // the purchases write no such entry.
    m_livesTransactions.AddTransaction(Transaction(_count, Transaction::kGain));
    m_lives.Add(_count);
}

bool LivesInventoryComponent::BuyLivesWithGold(int32_t _lives, int32_t _cost)
{
    // Reports success without charging or adding lives, so true does not prove that gold was
    // spent.
    if (m_unlimitedActive)
        return true;
    // Checked up front because the analytics and spending statistics below are sent before the
    // gold is taken.
    if (!m_owner->HasGold(_cost))
        return false;
    if (IPlayerAnalyticsCB* analytics = IPlayerAnalyticsCB::Get())
        analytics->CurrencyUse("gold", "lives_refill", _cost, _lives);
    m_owner->AddDailyStat(DailyChallengesSaveData::kDaily_GoldSpent, _cost);
    TQNPlayer::ReportGoldSpentToSocial(_cost);
    m_owner->TakeGold(_cost);
    m_lives.Add(_lives);
    return true;
}

bool LivesInventoryComponent::BuyLives(int32_t _count, int32_t _price, const Engine::String& _item,
                                       const Engine::String& _source)
{
    // Unlike BuyLivesWithGold, this asks for the gold during unlimited lives too; lives are added
    // only if the spending succeeds.
    if (!m_owner->SpendGold(_source, _item, _price))
        return false;
    m_lives.Add(_count);
    return true;
}

void LivesInventoryComponent::Reset()
{
    m_lives.Reset();
    m_livesTransactions.Reset();
    m_rechargeInterval = kDefaultRechargeInterval;
    m_lostLifeTimeStamp = 0;
    m_unlimitedActive = false;
    m_unlimitedEndTimestamp = 0;
}

void LivesInventoryComponent::WriteJson(Json::Value& _profileJson) const
{
    // The values go straight into the profile's object, not under a key of their own, so these
    // names must not clash with other profile members.
    m_lives.WriteJson(_profileJson["lives"] = Json::Value(Json::objectValue));
    _profileJson["lostLifeTimeStamp"] = SaveJson::Number(m_lostLifeTimeStamp);
    m_livesTransactions.WriteJson(_profileJson["livesTransactions"] = Json::Value(Json::objectValue));
    _profileJson["unlimitedLivesBonusActive"] = m_unlimitedActive;
    _profileJson["unlimitedLivesEndTimestamp"] = SaveJson::Number(m_unlimitedEndTimestamp);
}

LivesInventoryComponent::Unlimited LivesInventoryComponent::Unlimited::Read(const Json::Value& _json)
{
    Unlimited unlimited;
    unlimited.active = SaveJson::ReadBool(_json, "unlimitedLivesBonusActive", false);
    unlimited.bonusDuration = SaveJson::Read<uint32_t>(_json, "unlimitedLivesBonusDuration", 0);
    unlimited.eventDuration = SaveJson::Read<uint32_t>(_json, "unlimitedLivesEventDuration", 0);
    unlimited.timestampClient = SaveJson::Read<uint64_t>(_json, "unlimitedLivesTimestampClient", 0);
    unlimited.end = SaveJson::Read<uint64_t>(_json, "unlimitedLivesEndTimestamp", 0);
    return unlimited;
}

uint64_t LivesInventoryComponent::Unlimited::LatestEnd() const
{
    // Used to compare two copies, so event time counts here although RaiseEnd leaves it out. A
    // start of 1000 with 600 bonus and 300 event seconds gives 1900, or the stored end if that is
    // later.
    return std::max(end, timestampClient + bonusDuration + eventDuration);
}

void LivesInventoryComponent::RaiseEnd(const Unlimited& _legacy)
{
    // Older saves kept a start and durations; the unlimited-lives event's own time
    // left joins once the event service runs.
    m_unlimitedEndTimestamp = std::max(m_unlimitedEndTimestamp, _legacy.timestampClient + _legacy.bonusDuration);
}

void LivesInventoryComponent::ReadJson(const Json::Value& _profileJson)
{
    Reset();
    // Has to follow Reset, which puts the default interval back.
    ReadRechargeInterval();
    if (const Json::Value* lives = SaveJson::Find(_profileJson, "lives"))
        m_lives.ReadJson(*lives);
    m_lostLifeTimeStamp = Read<uint64_t>(_profileJson, "lostLifeTimeStamp", 0);
    if (const Json::Value* log = SaveJson::Find(_profileJson, "livesTransactions"))
        m_livesTransactions.ReadJson(*log);
    const Unlimited unlimited = Unlimited::Read(_profileJson);
    m_unlimitedActive = unlimited.active;
    m_unlimitedEndTimestamp = unlimited.end;
    // Runs after the stored end is set, since it only ever raises that value.
    RaiseEnd(unlimited);
}

void LivesInventoryComponent::MergeJson(const Json::Value& _otherJson)
{
    // Lives received here since the last upload are not in the cloud's count yet.
    if (const Json::Value* lives = SaveJson::Find(_otherJson, "lives")) {
        CurrencyComponent cloud;
        cloud.ReadJson(*lives);
        const int64_t theirs = cloud.Get() + m_livesTransactions.GetUnprocessedChange();
        // A merge never lowers a valid count: 3 lives here against 2 in the cloud plus 2
        // unprocessed give 4. The clamp keeps the sum within what the 32-bit count can hold.
        m_lives.Set(int32_t(std::clamp<int64_t>(std::max<int64_t>(m_lives.Get(), theirs), 0, INT32_MAX)));
    }
    const Unlimited theirs = Unlimited::Read(_otherJson);
    // A copy without an active bonus never ends the one running here.
    if (!theirs.active)
        return;
    Unlimited ours;
    ours.active = m_unlimitedActive;
    ours.end = m_unlimitedEndTimestamp;
    // The bonus that ends later wins whole and the two are not added up; on a tie ours stays.
    if (!ours.active || theirs.LatestEnd() > ours.LatestEnd()) {
        m_unlimitedActive = theirs.active;
        // Replaces our end before RaiseEnd, so that an old end from here cannot outlast the bonus
        // taken over.
        m_unlimitedEndTimestamp = theirs.end;
        RaiseEnd(theirs);
    }
}

} // namespace Kelvane::Fizzgrove

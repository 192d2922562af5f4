/*
 * Changes the player's balances and routes rewards to the record that holds them. A spend first
 * checks the amount against the balance and returns false before anything has changed; a
 * successful one lowers the balance and adds an entry to the transaction log of the same currency.
 * Gold and infinite-level tickets are also reported to analytics when a receiver is present, while
 * the other tickets are only logged. Spent gold counts towards the daily statistic too.
 * GrantReward sits on top and turns a reward's name into one of these calls.
 */
#include "source/TQNUsers/TQNPlayer.h"

#include "crosslane/Analytics/FacebookAnalyticsService.h"
#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "source/Questbook/GameSettings.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/TQNUsers/IPlayerAnalyticsCB.h"

namespace Kelvane::Fizzgrove {

// A pointer to a function that supplies the analytics receiver, null until one is installed. The
// code below therefore tests the result of Get before each report.
IPlayerAnalyticsCB* (*IPlayerAnalyticsCB::s_analytics)() = nullptr;

namespace {

const Engine::String kGold("gold");
const Engine::String kInfiniteLevelTicket("infinite_level_ticket");

} // namespace

// m_lives and m_dailyBonus receive a pointer to a profile that is still being built. Members are
// initialised in the order of the header, so m_worldProgress, for one, does not exist yet when
// m_lives is constructed; the pointer may be kept there but not followed.
TQNPlayer::TQNPlayer(const WorldDataModel& _world)
    : m_world(_world), m_lives(this), m_dailyBonus(this), m_worldProgress(_world)
{
    m_sessionTutorials.reserve(kSessionTutorialCapacity);
    // Changes in the world progress are passed on through NotifyStatChanged, as if the profile had
    // made them.
    m_worldProgress.statChanged.Connect({this, &TQNPlayer::OnWorldStatChanged});
    m_eventSaveData.collectionProgressAdded.Connect({this, &TQNPlayer::OnCollectionProgressAdded});
}

TQNPlayer::~TQNPlayer() = default;

void TQNPlayer::AddTokens(const Engine::String& _source, int32_t _amount, bool _recordTransaction)
{
    m_gold.Add(_amount);
    // Without the flag the balance changes but the log does not, so GetUnprocessedChange will not
    // include this gain.
    if (_recordTransaction)
        m_tokenTransactions.AddTransaction(Transaction(_amount, Transaction::kGain));
    if (IPlayerAnalyticsCB* analytics = IPlayerAnalyticsCB::Get())
        analytics->CurrencyGain(kGold, _source, _amount);
}

bool TQNPlayer::SpendGold(const Engine::String& _source, const Engine::String& _itemName, int32_t _amount,
                          bool _reportUse)
{
    // The sign is tested first because a negative amount would pass HasGold with any balance, and
    // taking -5 would add 5 gold. An amount of 0 is accepted.
    if (_amount < 0 || !HasGold(_amount))
        return false;
    // The source names where the spend happens; the item is what the gold buys.
    if (IPlayerAnalyticsCB* analytics = _reportUse ? IPlayerAnalyticsCB::Get() : nullptr)
        analytics->CurrencyUse(kGold, _itemName.IsEmpty() ? _source : _itemName, _amount, 1);
    // AddDailyStat emits a signal, and the gold is taken only afterwards, so a listener that runs
    // at once still sees the balance from before the spend.
    AddDailyStat(DailyChallengesSaveData::kDaily_GoldSpent, _amount);
    ReportGoldSpentToSocial(_amount);
    TakeGold(_amount);
    return true;
}

void TQNPlayer::ReportGoldSpentToSocial(int32_t _amount)
{
    using Crosslane_Legacy::Analytics::FacebookAnalyticsService;
    // Without the service the spend goes unreported, and the purchase itself is not affected.
    if (auto* social = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<FacebookAnalyticsService>()) {
        FacebookAnalyticsService::AppEventParams parameters;
        parameters.predefined[FacebookAnalyticsService::kContentType] = "gold";
        social->LogEvent(FacebookAnalyticsService::kSpentCredits, parameters, float(_amount));
    }
}

void TQNPlayer::TakeGold(int32_t _amount)
{
    // The balance stops at 0 but the log takes the full amount: with 30 gold, taking 50 would
    // leave 0 and log a spend of 50. This is why the caller has to check the balance first.
    m_gold.Add(-_amount);
    m_tokenTransactions.AddTransaction(Transaction(_amount, Transaction::kSpend));
}

bool TQNPlayer::CanAffordPowerup(int32_t _powerUpId) const
{
    return HasGold(GameSettings::GetBoostDefinition(_powerUpId).goldPrice);
}

bool TQNPlayer::BuyPowerup(int32_t _powerUpId)
{
    // The offer is read once, so the price that is checked, reported and charged is the same.
    const GameSettings::BoostOffer offer = GameSettings::GetBoostDefinition(_powerUpId);
    if (!HasGold(offer.goldPrice))
        return false;
    // The power-up is added before the report, so the count sent along already includes it.
    m_powerups.AddPowerup(Engine::String(), _powerUpId, 1, true);
    if (IPlayerAnalyticsCB* analytics = IPlayerAnalyticsCB::Get())
        analytics->CurrencyUse(kGold, GameSettings::GetBoostName(_powerUpId), offer.goldPrice,
                               m_powerups.GetPowerupCount(_powerUpId));
    AddDailyStat(DailyChallengesSaveData::kDaily_GoldSpent, offer.goldPrice);
    TakeGold(offer.goldPrice);
    return true;
}

void TQNPlayer::AddInfiniteLevelTickets(int32_t _amount, const Engine::String& _source)
{
    m_infiniteLevelTickets.Add(_amount);
    m_infiniteLevelTicketTransactions.AddTransaction(Transaction(_amount, Transaction::kGain));
    if (IPlayerAnalyticsCB* analytics = IPlayerAnalyticsCB::Get())
        analytics->CurrencyGain(kInfiniteLevelTicket, _source, _amount);
}

bool TQNPlayer::SpendInfiniteLevelTickets(int32_t _amount)
{
    // As with gold, the test for a negative amount keeps a spend from raising the balance.
    if (_amount < 0 || m_infiniteLevelTickets.Get() < _amount)
        return false;
    if (IPlayerAnalyticsCB* analytics = IPlayerAnalyticsCB::Get())
        analytics->CurrencyUse(kInfiniteLevelTicket, "enter_infinite_level", _amount, 1);
    m_infiniteLevelTickets.Add(-_amount);
    m_infiniteLevelTicketTransactions.AddTransaction(Transaction(_amount, Transaction::kSpend));
    return true;
}

void TQNPlayer::AddGuestBirdTickets(int32_t _count, const Engine::String& _source)
{
    m_guestBirdTickets.Add(_count);
    // The source is kept as the id of the log entry, the only place where it is recorded for this
    // currency.
    m_guestBirdTicketTransactions.AddTransaction(Transaction(_count, Transaction::kGain, _source));
}

bool TQNPlayer::SpendGuestBirdTickets(int32_t _count)
{
    if (_count < 0 || m_guestBirdTickets.Get() < _count)
        return false;
    m_guestBirdTickets.Add(-_count);
    m_guestBirdTicketTransactions.AddTransaction(Transaction(_count, Transaction::kSpend));
    return true;
}

void TQNPlayer::AddGameTickets(int32_t _count)
{
    m_gameTickets.Add(_count);
    m_gameTicketTransactions.AddTransaction(Transaction(_count, Transaction::kGain));
}

bool TQNPlayer::SpendGameTickets(int32_t _count)
{
    if (_count < 0 || m_gameTickets.Get() < _count)
        return false;
    m_gameTickets.Add(-_count);
    m_gameTicketTransactions.AddTransaction(Transaction(_count, Transaction::kSpend));
    return true;
}

void TQNPlayer::SyncDisplayedCounts()
{
    // Lives are included although they belong to another component. After this call no shown count
    // lags behind, even if a counting animation was cut short.
    for (CurrencyComponent* count :
         {&m_gold, &m_infiniteLevelTickets, &m_guestBirdTickets, &m_gameTickets, &m_lives.GetLivesCurrency()})
        count->SyncDisplayed();
}

bool TQNPlayer::HasLivesToPlay() const
{
    // Unlimited lives allow play even when the count is 0.
    return m_lives.IsUnlimitedLivesActive() || m_lives.HasLives(1);
}

uint64_t TQNPlayer::GetTimeToNextLife()
{
    return m_lives.UpdateLifeRecharge();
}

void TQNPlayer::ListenToRemoteSettings(bool _on)
{
    auto* settings =
        Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::RemoteSettingsService>();
    if (settings == nullptr)
        return;
    // Built the same way for both branches, so Disconnect is given the same object and method as
    // Connect was, and no delegate has to be stored in between.
    const Crosslane_Legacy::Delegate<void> reader(this, &TQNPlayer::OnRemoteSettingsChanged);
    if (_on)
        settings->onSettingsChanged.Connect(reader);
    else
        settings->onSettingsChanged.Disconnect(reader);
}

void TQNPlayer::OnRemoteSettingsChanged()
{
    m_lives.ReadRechargeInterval();
}

void TQNPlayer::GrantReward(const Engine::String& _type, int32_t _amount, const Engine::String& _source)
{
    // Reward names and the ids of the power-ups they grant. A further power-up reward needs just a
    // row here, as the loop below handles them alike.
    static const std::pair<const char*, int32_t> powerUps[] = {
        {"rainbowBubble", 7}, {"fireball", 6}, {"colourCrush", 5}, {"eagleEye", 8}};
    if (_type == "gold") {
        AddTokens(_source, _amount, true);
        return;
    }
    for (const auto& [name, powerUpId] : powerUps) {
        if (_type == name) {
            // A negative amount is raised to 0 before the conversion; -1 would otherwise become
            // 4294967295 power-ups.
            m_powerups.AddPowerup(_source, powerUpId, uint32_t(std::max(_amount, 0)), true);
            return;
        }
    }
    // A name that matches none of the remaining kinds falls through the whole chain and grants
    // nothing.
    if (_type == "infiniteLevelTicket")
        AddInfiniteLevelTickets(_amount, _source);
    else if (_type == "unlimitedLives")
        m_lives.AddUnlimitedLivesTime(_source, uint32_t(std::max(_amount, 0)));
    else if (_type == "Double_Points") {
        // This reward changes no balance: it starts or extends a local event, and has no effect
        // while there is no event service.
        if (LocalEventService* events = LocalEventService::Find())
            events->StartOrExtendEvent(_type, _amount, 0);
    }
}

} // namespace Kelvane::Fizzgrove

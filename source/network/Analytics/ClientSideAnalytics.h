#pragma once
#include "engine/Core/String.h"
#include "engine/Core/Time.h"
#include "engine/Signals/Signal.h"
#include "source/TQNUsers/IPlayerAnalyticsCB.h"
#include "source/network/InAppPurchase/IPurchaseAnalyticsCB.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Kelvane::Fizzgrove {

// Builds the game's client analytics events from what the game reports. Each event
// goes to the network kit's analytics service (when one is registered), to the
// listeners of eventSent, and, for developers, is appended as one JSON line
// ({"name", "parameters": [[key, value], ...]}) to kEventLogFile in the caches
// folder. The level events carry the common parameters of the player's state first.
// The profile reports through IPlayerAnalyticsCB, which this library sets to the
// instance as the program starts.
class ClientSideAnalytics : public IPlayerAnalyticsCB, public IPurchaseAnalyticsCB {
public:
    using Parameters = std::vector<std::pair<std::string, std::string>>;

    static constexpr const char* kEventLogFile = "analytics_events.jsonl";

    static ClientSideAnalytics& GetInstance();
    // The analytics name of a power-up id 1-13; empty for another id.
    static Engine::String GetPowerUpName(int32_t _powerUpId);

    void SendEvent(const std::string& _name, const Parameters& _parameters) override;
    // "level_start": the common parameters only.
    void LevelStart();
    // "wanted_pig_escaped": the common parameters and "new_pig_level".
    void WantedPigEscaped(int32_t _levelNumber);
    // "event_progress": the common parameters, "event_name" ("<id>_<type in lower case>"),
    // "progress_delta" (+1 a won level, -1 a lost one), "current_progress", "max_progress",
    // "time_left" (seconds) and "progress_left" (target less collected).
    void EventProgress(uint32_t _eventId, const Engine::String& _eventType, int32_t _delta, int32_t _collected,
                       int32_t _target, uint32_t _secondsLeft);
    // "level_end": the common parameters, then the level's statistics as the level reports them.
    void LevelEnd(const Parameters& _statistics);
    // The player's state as the common parameters describe it, for the level played
    // (or, out of a level, map 1's current level).
    Parameters GetSessionParameters() const;
    // The level the game screen plays, until cleared.
    void SetCurrentLevel(int32_t _mapId, uint32_t _levelNumber);
    void ClearCurrentLevel() { m_hasLevel = false; }
    // "currency_gain": {"currency", "amount_cur", "action"}.
    void CurrencyGain(const Engine::String& _currency, const Engine::String& _action, int64_t _amount) override;
    // "currency_use": {"currency", "amount_cur", "amount_item", "action" "purchase", "action_sub", "location"}.
    void CurrencyUse(const Engine::String& _currency, const Engine::String& _actionSub, int64_t _amount,
                     int64_t _items) override;
    // "item_gain": {"item_name", "amount_item", "action"}.
    void ItemGain(const Engine::String& _itemName, const Engine::String& _action, int64_t _amount) override;
    // "item_gain" under GetPowerUpName of the id.
    void PowerupGain(int32_t _powerUpId, const Engine::String& _action, int64_t _amount) override
    {
        ItemGain(GetPowerUpName(_powerUpId), _action, _amount);
    }
    // "unlimited_lives_claimed": {"time_remaining"}.
    void UnlimitedLivesClaimed(uint32_t _seconds) override;
    // "app_rate": {"app_rate_response" ("yes" or "later"), "shown_times"}.
    void AppRate(const char* _response, uint32_t _shownTimes);
    // "social_send": {"action", "receiver_social_id"}.
    void SocialSend(const std::string& _action, const std::string& _receiverId);
    // "social_receive": {"action", "social_sender_id", "bal_inbox_lives"}.
    void SocialReceive(const std::string& _action, const std::string& _senderId, int32_t _lives);
    // "social_consume": {"action", "bal_inbox_lives"}.
    void SocialConsume(const std::string& _action, int32_t _lives);

    // The session bookkeeping, kept in the profile; the application calls it at start
    // and on every return to the foreground. A previous session that ended at least
    // kNewSessionGapSeconds ago is reported ("session_account") and a new one counted
    // (the profile is saved); after a shorter absence the same session goes on. With no
    // complete previous session a new one only starts.
    void CheckSession(Engine::Time _now = Engine::Time::Now());
    // The session ends: the moment the game went to the background.
    void EndSession(Engine::Time _now = Engine::Time::Now());
    // "first_launch": the common parameters.
    void FirstLaunch();
    // "daily_start": the common parameters, when _now falls on a later day than the
    // last one reported (kept in the profile).
    void CheckDailyStart(Engine::Time _now = Engine::Time::Now());

    static constexpr uint32_t kNewSessionGapSeconds = 11;
    // Where spending happens: "game" during a level, else "map".
    void SetInLevel(bool _inLevel) { m_inLevel = _inLevel; }

    void SetPurchaseOrigin(const Engine::String& _origin) override { m_purchaseOrigin = _origin; }
    // "iap_made", "iap_confirmed" or "iap_failed": the common parameters, then the product's
    // ("iap_receipt_id", "iap_product_id", "iap_category", "iap_previous_purchases", "offer",
    // "offer_timer", "origin_element", "shop_placement", "price").
    void IapEvent(const ProductInfo& _product, int32_t _stage, int32_t _code, const Engine::String& _receipt) override;
    // "purchase_start", "purchase_success" and "purchase_failed": {"purchase_location", "pack_id"}.
    // A success also counts the profile's purchases and logs "First Purchase" to the social
    // network for the first.
    void PurchaseStart(const Engine::String& _location, const Engine::String& _productId);
    void PurchaseSuccess(const Engine::String& _location, const Engine::String& _productId);
    void PurchaseFailed(const Engine::String& _location, const Engine::String& _productId);

    // Each event as it is sent: its name and parameters.
    Crosslane_Legacy::Signal2<const std::string&, const Parameters&> eventSent;

private:
    Engine::String m_purchaseOrigin;
    bool m_inLevel = false;
    bool m_hasLevel = false;
    int32_t m_levelMapId = 0;
    uint32_t m_levelNumber = 0;
};

} // namespace Kelvane::Fizzgrove

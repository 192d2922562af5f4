#pragma once
#include "engine/Core/String.h"
#include "engine/Core/Time.h"
#include "engine/Signals/Signal.h"
#include "engine/Signals/SignalListener.h"
#include "source/TQNUsers/IPlayerAnalyticsCB.h"
#include "source/network/InAppPurchase/IPurchaseAnalyticsCB.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Kelvane::Fizzgrove {

// Builds the game's client analytics events from what the game reports. Every event
// carries the 21 common parameters of the player's state first, then its own; unless
// the remote settings switch it off ("analytics"."overrides".<name> false) it goes to
// the network kit's analytics service (when one is registered) under its kind, to the
// listeners of eventSent, and, for developers, as one JSON line
// ({"name", "parameters": [[key, value], ...]}) to kEventLogFile in the caches folder.
// The profile and the purchases report through IPlayerAnalyticsCB and
// IPurchaseAnalyticsCB, which this library sets to the instance as the program starts.
// Main thread only.
class ClientSideAnalytics : public IPlayerAnalyticsCB,
                            public IPurchaseAnalyticsCB,
                            public Crosslane_Legacy::SignalListener {
public:
    using Parameters = std::vector<std::pair<std::string, std::string>>;

    static constexpr const char* kEventLogFile = "analytics_events.jsonl";
    static constexpr uint32_t kNewSessionGapSeconds = 11;
    // The kit's kind of the player-state events and of the others.
    static constexpr int32_t kKindPlayer = 2;
    static constexpr int32_t kKindGame = 1;

    // The texts callers pass as currency, item and action names.
    static inline const Engine::String kGold{"gold"};
    static inline const Engine::String kUnlimitedLives{"unlimited_lives"};
    static inline const Engine::String kInfiniteLevelTicket{"infinite_level_ticket"};
    static inline const Engine::String kRatedAppReward{"rated_app_reward"};
    static inline const Engine::String kInvitationSentReward{"invitation_sent_reward"};
    static inline const Engine::String kInGamePurchase{"in_game_purchase"};
    static inline const Engine::String kTutorial{"tutorial"};
    static inline const Engine::String kInAppPurchase{"in_app_purchase"};
    static inline const Engine::String kSpecialEventReward{"special_event_reward"};
    static inline const Engine::String kInfiniteLevelReward{"infinite_level_reward"};
    static inline const Engine::String kLocalGuestBirdReward{"local_guest_bird_reward"};
    static inline const Engine::String kLocalWinStreakReward{"local_win_streak_reward"};
    static inline const Engine::String kQuestCompleteReward{"quest_complete_reward"};
    static inline const Engine::String kSamsungOffer{"samsung_offer"};
    static inline const Engine::String kAchievementCompleteReward{"achievement_complete_reward"};
    static inline const Engine::String kSocialSigninReward{"social_signin_reward"};
    static inline const Engine::String kDailyFreeTicket{"daily_free_ticket"};
    static inline const Engine::String kUnlockFreeTicket{"unlock_free_ticket"};
    static inline const Engine::String kGiveBack{"give_back"};
    static inline const Engine::String kEnterInfiniteLevel{"enter_infinite_level"};
    // The game modes GetGameMode answers.
    static inline const Engine::String kModeGuestBirdLocal{"guest_bird_local"};
    static inline const Engine::String kModeRemoteWinStreak{"remote_win_streak"};
    static inline const Engine::String kModeLevelBlast{"level_blast"};
    static inline const Engine::String kModeChallengeTower{"challenge_tower"};
    static inline const Engine::String kModeInfiniteLevel{"infinite_level"};
    static inline const Engine::String kModeWantedPigs{"wanted_pigs"};
    static inline const Engine::String kModeSaga{"saga"};

    static ClientSideAnalytics& GetInstance();
    // The analytics name of a power-up id 1-13; another id stops the program.
    static Engine::String GetPowerUpName(int32_t _powerUpId);
    // The items in order with ", " between them; empty for none.
    static std::string JoinStrings(const std::vector<std::string>& _items);
    // The kit's kind of the event name: kKindPlayer or kKindGame.
    static int32_t GetKind(const std::string& _name);

    // Builds the event _name: the common parameters, then _own, then sends it by the
    // override rule.
    void SendEvent(const std::string& _name, const Parameters& _own) override;
    void SendEvent(const std::string& _name, Parameters&& _own);
    // The common parameters of the player's state, in order: the level played (or, out of
    // a level, map 1's current level), balances and the social values.
    Parameters GetSessionParameters() const;
    void AddSessionParameters(Parameters& _parameters) const;
    // The game mode of the level, first rule that holds: guest-bird challenge, running win
    // streak holding the level, map 7, map 9, the endless map, the active wanted-pig
    // event's level, else "saga".
    Engine::String GetGameMode(int32_t _mapId, uint32_t _levelNumber) const;
    struct LevelRef {
        int32_t mapId = 0;
        uint32_t number = 0;
    };
    // The level the game screen plays while it is shown, else map 1's level reached.
    LevelRef GetCurrentLevel() const;
    // The game screen is shown (a level is being played).
    bool IsInLevel() const;
    // The level the game screen plays, kept until cleared; counts only while it is shown.
    void SetCurrentLevel(int32_t _mapId, uint32_t _levelNumber);
    void ClearCurrentLevel() { m_hasLevel = false; }
    // Whether the game screen is shown; set as the program starts by the screen's layer.
    static inline bool (*s_isGameScreenShown)() = nullptr;

    // Session and application.
    void FirstLaunch();
    // The session bookkeeping, kept in the profile; the application calls it at start
    // and on every return to the foreground. A previous session that ended at least
    // kNewSessionGapSeconds ago is reported ("session_account") and a new one counted
    // (the profile is saved); after a shorter absence the same session goes on. With no
    // complete previous session a new one only starts.
    void CheckSession(Engine::Time _now = Engine::Time::Now());
    // The session ends: the moment the game went to the background.
    void EndSession(Engine::Time _now = Engine::Time::Now());
    // "daily_start", when _now falls on a later UTC day than the last one reported.
    void CheckDailyStart(Engine::Time _now = Engine::Time::Now());
    void ForcedUpdate() { SendEvent("forced_update", {}); }
    void CloudDataConflict() { SendEvent("cloud_data_conflict", {}); }
    // Hears the kit's services of this run: the analytics' delivery reports (a delivered
    // "first_launch" is not sent again) and the social network's logins ("social_signup").
    void ListenToKit();
    void OnEventDelivered(const std::string& _name, bool _delivered);
    void OnSocialLogin(int32_t _status);

    // Level play.
    void LevelStart() { SendEvent("level_start", {}); }
    // The level's statistics read by id: 55 keys in their fixed order, numbers as text.
    using StatReader = std::function<int32_t(uint32_t)>;
    using TextStatReader = std::function<Engine::String(uint32_t)>;
    void LevelEnd(const StatReader& _stat, const TextStatReader& _textStat);
    // "event_name" ("<id>_<type in lower case>"), "progress_delta" (+1 won, -1 lost),
    // "current_progress", "max_progress", "time_left" (seconds), "progress_left".
    void EventProgress(uint32_t _eventId, const Engine::String& _eventType, int32_t _delta, int32_t _collected,
                       int32_t _target, uint32_t _secondsLeft);
    // _type "bubbles" or "time".
    void PurchaseMoves(const char* _type, int32_t _count);
    void PlayOnClosedByUser() { SendEvent("play_on_closed_by_user", {}); }
    void GoldFeatherEarned() { SendEvent("gold_feather_earned", {}); }
    struct LevelBonus {
        int32_t level = 0;
        int32_t bubbles = 0;
        int32_t time = 0;
    };
    void LevelBubbleBonusesReceived(int32_t _levelNumber, const std::vector<LevelBonus>& _bonuses);
    void PlayerHasExceededAllowedPowerups() { SendEvent("PlayerHasExceededAllowedPowerups", {}); }
    void TutorialStep(const Engine::String& _name, int32_t _id, int32_t _version = 1) override;

    // Economy and rewards.
    void CurrencyGain(const Engine::String& _currency, const Engine::String& _action, int64_t _amount) override;
    // "location" is "game" while IsInLevel, else "map".
    void CurrencyUse(const Engine::String& _currency, const Engine::String& _actionSub, int64_t _amount,
                     int64_t _items) override;
    void ItemGain(const Engine::String& _itemName, const Engine::String& _action, int64_t _amount) override;
    // An id without a name (remote data may carry one) is logged and sends nothing.
    void PowerupGain(int32_t _powerUpId, const Engine::String& _action, int64_t _amount) override;
    void UnlimitedLivesClaimed(uint32_t _seconds) override;
    void AchievementComplete(const Engine::String& _name, const Engine::String& _rewardType,
                             int32_t _quantity) override;
    void QuestComplete(const Engine::String& _name, const Engine::String& _difficulty, const Engine::String& _rewardType,
                       int32_t _quantity, int32_t _secondsTaken);
    void DailyBonusClaimed(const Engine::String& _name, const Engine::String& _difficulty,
                           const Engine::String& _rewardType, int32_t _quantity);

    // Shop and purchases.
    void ShopOpen(const Engine::String& _origin);
    void SetPurchaseOrigin(const Engine::String& _origin) override { m_purchaseOrigin = _origin; }
    const Engine::String& GetPurchaseOrigin() const { return m_purchaseOrigin; }
    // "iap_failed" for a non-zero code, else "iap_confirmed" at stage 1, "iap_made" at
    // stage 0, nothing at another stage; then the product's iap parameters.
    void IapEvent(const ProductInfo& _product, int32_t _stage, int32_t _code, const Engine::String& _receipt) override;
    // {"purchase_location", "pack_id"}. A success also counts the profile's purchases and
    // logs "First Purchase" to the social network for the first.
    void PurchaseStart(const Engine::String& _location, const Engine::String& _productId);
    void PurchaseSuccess(const Engine::String& _location, const Engine::String& _productId);
    void PurchaseFailed(const Engine::String& _location, const Engine::String& _productId);

    // Social and prompts.
    // "social_id" is the signed-in user's id while online and connected, else empty.
    void SocialSignup(const Engine::String& _network = "facebook");
    void SocialRequest(const Engine::String& _action, const std::string& _ids);
    void SocialRequestMany(const Engine::String& _action, const std::vector<std::string>& _ids);
    void SocialSend(const Engine::String& _action, const std::string& _id);
    // Message type 1 "life", 4 "life_request"; another type sends nothing.
    void SocialReceive(int32_t _messageType, const std::string& _senderId, int32_t _lives);
    void SocialConsume(const Engine::String& _action, int32_t _lives);
    // _response "yes" or "later".
    void AppRate(const char* _response, uint32_t _shownTimes);
    // _response "like" or "close".
    void FbLike(const char* _response, uint32_t _shownTimes);

    // Special events.
    void EventStarted(const Engine::String& _eventType);
    void EventEnded(const Engine::String& _eventType);
    void EventRewardClaimed(const Engine::String& _eventType, const Engine::String& _item, int32_t _quantity) override;
    void EventGiftClaimed(const Engine::String& _eventType, const Engine::String& _item, int32_t _quantity) override;
    void InfiniteLevelRewardClaimed(const Engine::String& _item, int32_t _quantity);
    void WantedPigPositionSet(const Engine::String& _pigName, int32_t _levelNumber);
    void WantedPigEscaped(int32_t _levelNumber);
    void ScreenViewed(const Engine::String& _screen, const Engine::String& _button);

    // Screens, adverts and content.
    void ShowScreen(const Engine::String& _screen, const Engine::String& _oldScreen = "");
    void CloseScreen(const Engine::String& _screen);
    void Ads(const Engine::String& _action, const Engine::String& _placement, const Engine::String& _unit = "");
    void BoostAdViewed() { SendEvent("boost_ad_viewed", {}); }
    // Nothing for an empty list.
    void DlcDownloadStarted(const std::vector<std::string>& _packs);
    // The listed names the destinations hold, in list order, with their destinations;
    // nothing when the download names no assets.
    void DlcDownloadEnded(bool _success, const std::vector<std::string>& _assets,
                          const std::map<std::string, std::string>& _destinations);

    // Each event as it is sent: its name and parameters.
    Crosslane_Legacy::Signal2<const std::string&, const Parameters&> eventSent;

private:
    // The override rule, then the kit, the file and eventSent.
    void Deliver(const std::string& _name, const Parameters& _parameters);
    bool IsSwitchedOff(const std::string& _name) const;

    Engine::String m_purchaseOrigin;
    bool m_hasLevel = false;
    int32_t m_levelMapId = 0;
    uint32_t m_levelNumber = 0;
};

} // namespace Kelvane::Fizzgrove

#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/String.h"
#include "crosslane/Hivelet/Mailbox.h"
#include "engine/Scenegraph/Screen.h"
#include "source/gui/GUIScreen.h"
#include "source/gui/HudSection.h"
#include "source/gui/ScreenIds.h"
#include "source/maphud/IHudLeaderboardList.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Engine {
class ValueF32;
}

namespace Kelvane::Crosslane_Legacy::Hivelet {
struct AdStateEvent;
}

namespace Kelvane::Fizzgrove {

class Friend;
class Widget;

// The title screen's side that the sign-in entry sets before the screen's layout loads.
class ISignInEntry {
public:
    virtual ~ISignInEntry() = default;
    // 1: opened from the game.
    virtual void SetEntryMode(int32_t _mode) = 0;
    // Press Play as soon as the screen may.
    virtual void SetStartPlay() = 0;
};

// The sign-in error popup's side that whoever shows it sets: where its OK leads.
class ISignInErrorKind {
public:
    virtual ~ISignInErrorKind() = default;
    // 1: shown by the title screen, 2: by the sign-in popup.
    virtual void SetKind(int32_t _kind) = 0;
};

// The gold shop's side that Hud::ShowPurchaseGold hands the place it was opened from.
class IGoldShopEntry {
public:
    virtual ~IGoldShopEntry() = default;
    virtual void SetSource(const char* _source) = 0;
};

class AcceptInProgress;
class Button;
class HudInstallSparkle;
class SaleEvent;
class SpinnerGraphics;
class Message;
class LiveshudSection;
class LocalEventHudButton;
class MapDescriptionLevel;
class TextLabel;

// The counts behind the HUD's tab badges that the models above the HUD hold; the
// application sets it. Without one those badges stay hidden.
class IHudTabsCB {
public:
    virtual ~IHudTabsCB() = default;
    // Quest-book quests ready to be claimed.
    virtual int32_t GetClaimableQuestCount() = 0;
    // Of the day's three challenges, those complete and not claimed (0 unless all three exist).
    virtual int32_t CountUnclaimedDailyChallenges() = 0;
    // The current event's type, else "Local_Happy_Hour" while that local event runs, else "no_event".
    virtual Engine::String GetActivitiesEventType() = 0;
};

// The daily bonus button's side above the HUD; the application sets it. Without
// one the button stays hidden.
class IHudDailyBonusCB {
public:
    virtual ~IHudDailyBonusCB() = default;
    // A day's reward waits to be claimed.
    virtual bool HasRewardToClaim() = 0;
    // The button was pressed: fetch the bonus' content and open its screen.
    virtual void OnDailyBonusPressed() = 0;
};

// What the offer, promotion and content buttons read of the services above the HUD; the
// application sets it. Without one those buttons stay hidden.
class IHudOffersCB {
public:
    virtual ~IHudOffersCB() = default;
    // The news hub's button: the level reached and the news placement allow it.
    virtual bool IsNewsAvailable() = 0;
    // The remote promotion switch, its level and the promotion's placement allow it.
    virtual bool IsCrossPromoAvailable() = 0;
    // Puts the promotion's own picture on the button's face, once its layout is bound.
    virtual void DressCrossPromoButton(Button& _button) = 0;
    // The device offer is open to this device and profile.
    virtual bool IsDeviceOfferAvailable() = 0;
    virtual bool IsOnline() = 0;
    // An event waits for its content or a running sale for its art.
    virtual bool IsContentWaiting() = 0;
    // Downloaded content waits to be installed and the downloader is idle.
    virtual bool IsContentInstallable() = 0;
    // Queues the packs that are not ready; the sales load the art that is now present.
    virtual void QueuePendingContent() = 0;
    // Seconds left of the challenge tower's event; 0 with none.
    virtual uint32_t GetTowerSecondsLeft() = 0;
    // The client analytics "ads" event with an empty placement and unit.
    virtual void SendAdsEvent(const char* _action) = 0;
    // Opens the promotion's popup.
    virtual void ShowCrossPromo() = 0;
};

// What the HUD reads of the player and the services above it; the application
// sets it, tests set their own. Without one the HUD shows 0 gold and lives, no
// player and no sign-in.
class IHudCB {
public:
    virtual ~IHudCB() = default;
    virtual bool HasPlayer() = 0;
    virtual int32_t GetGold() = 0;
    virtual int32_t GetLives() = 0;
    virtual bool IsConnectedToSocialNetwork() = 0;
    // Signed in to the game's online services.
    virtual bool IsSignedIn() = 0;
    // False for the languages without social features.
    virtual bool AreSocialFeaturesAvailable() = 0;
    // The running level is a guest-bird challenge.
    virtual bool IsGuestBirdLevel() = 0;
    // The map screen has finished preparing.
    virtual bool IsMapReady(Engine::Screen* _map) = 0;
    // The game session ended: the challenge tower's video continues are counted afresh.
    virtual void ResetTowerContinueCounts() = 0;
};

// The profile, analytics and social side of the HUD's mailbox work; the application
// sets it, tests set their own. Without one the HUD fetches and sends nothing.
class IHudMailboxCB {
public:
    // The profile's waiting times per friend: the Unix time before which that friend
    // is not sent the same again.
    enum eWait : int32_t { eWait_Gift, eWait_Invite, eWait_GateRequest, eWait_LifeRequest };

    virtual ~IHudMailboxCB() = default;
    virtual bool IsOnlineAndSignedIn() = 0;
    virtual bool HaveFriendsBeenFetched() = 0;
    // The mailbox ids already reported to analytics, kept in the profile.
    virtual bool IsMessageReported(const std::string& _id) = 0;
    virtual void SetMessageReported(const std::string& _id, bool _reported) = 0;
    virtual int32_t GetLives() = 0;
    // An accepted life gift: the lives and their transaction for the cloud merge.
    virtual void ReceiveLives(int32_t _count) = 0;
    // One life sent: the lives-sent counter, statistic 8 and the day's statistic 2.
    virtual void CountLifeSent() = 0;
    virtual void CountGateRequestSent() = 0;
    // Statistic 7.
    virtual void CountFriendInvited() = 0;
    // 0 when the friend has no time.
    virtual uint32_t GetWaitUntil(eWait _wait, const std::string& _friendId) = 0;
    // A time of 0 removes the friend's entry.
    virtual void SetWaitUntil(eWait _wait, const std::string& _friendId, uint32_t _time) = 0;
    // The friend's backend account id for a social id, or the social id for an account
    // id (the other left empty); false for no such friend.
    virtual bool FindFriend(std::string& _accountId, std::string& _socialId) = 0;
    // The social network's request dialog answer: the request id and the recipients.
    virtual bool ParseRequestResult(const std::string& _result, std::string& _requestId,
                                    std::vector<std::string>& _recipients) = 0;
    virtual void SocialSend(const std::string& _action, const std::string& _receiver) = 0;
    virtual void SocialReceive(const std::string& _action, const std::string& _sender, int32_t _lives) = 0;
    virtual void SocialConsume(const std::string& _action, int32_t _lives) = 0;
    // A friend's answer to a gate request: the friend helps open that gate. False while the
    // sender is not known among the friends yet, so a later fetch tries again.
    virtual bool ReceiveGateHelp(const std::string& _from, const std::string& _gateId) = 0;
};

class HudMailboxListener;

// The one road by which screens and popups are shown and closed, so each showing
// is logged ("Screen: <class>"), becomes the current screen, and none starts
// while a transition runs. Each screen class has one instance (one per argument
// for the popups shown by name), kept for the process's life. The router keeps
// the shown screens and the set-aside popups itself and moves the window's stacks
// along with them; without a window (headless) its own stacks are all there is.
// It is also the map's heads-up display: an overlay screen over every other, whose
// sliding sections show what suits the current screen while a game session runs.
// Main thread only.
class Hud : public GUIScreen {
    KELVANE_CLASS(Hud, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_map_hud.json";

    // The sliding blocks, each a dialog of the layout.
    enum eSection : int32_t {
        eSection_Top,
        eSection_Middle,
        eSection_Bottom,
        eSection_Leaderboard,
        eSection_Login,
        eSection_Sale,
        eSection_Tabs,
        eSection_Count
    };

    static constexpr int32_t kGameScreenId = ScreenId::kGame;
    static constexpr int32_t kSignInScreenId = ScreenId::kSignIn;
    static constexpr int32_t kLandingScreenId = ScreenId::kLanding;
    static constexpr int32_t kMapScreenId = ScreenId::kMap;

    // Made on first use; it then installs the engine hooks below.
    static Hud& GetInstance();
    // Ends the application's HUD: its screens, layout and callbacks go, and the next
    // GetInstance makes a new one at the screen size of then. A window still showing it
    // lets it go as that window ends.
    static void DestroyInstance();
    // The HUD when there is one, without making it.
    static Hud* Find();
    // Points the engine's screens at the router: GUI screens wait for it to allow
    // showing, skeleton screens close through PopScreen. The application installs
    // them again after taking them down.
    static void InstallEngineHooks();

    // False while the window runs a screen transition.
    bool CanShowScreen() const;
    // Set from launch (and by the signing-in popup) until the map's popup choice has
    // run its startup checks.
    void SetStartupFlag(bool _set) { m_startupFlag = _set; }
    bool IsStartupFlagSet() const { return m_startupFlag; }
    // Set by the map while a popup it chose by itself shows on this visit; cleared when a level
    // starts and when the title screen loads.
    void SetMapPopupActive(bool _active) { m_mapPopupActive = _active; }
    bool IsMapPopupActive() const { return m_mapPopupActive; }
    // The news popup is due: set when the application comes back to the front; cleared when a
    // level starts and by the news screen and the gold shop.
    void SetNewsPending(bool _pending) { m_newsPending = _pending; }
    bool IsNewsPending() const { return m_newsPending; }
    // Set by the level-won summary; cleared when the map's popup choice opens the news.
    void SetAfterWin(bool _afterWin) { m_afterWin = _afterWin; }
    bool IsAfterWin() const { return m_afterWin; }
    // A popup is open above the full screens.
    bool IsPopupOpen() const { return HasPopupOpen(); }

    // The popup of class T in front. _queueMode, used when popups are open: 0 closes
    // them and forgets the set-aside ones, 1 sets them aside to come back when this
    // one closes, 2 closes them and keeps the set-aside list. _keepOpen leaves them
    // open behind it. Null, with nothing shown, while a screen may not be shown.
    template <typename T>
    T* ShowPopup(int32_t _queueMode = 0, bool _keepOpen = false, bool _slide = true, bool _fade = true,
                 bool _fromLeft = false)
    {
        if (!CanShowScreen())
            return nullptr;
        Engine::Screen* screen = Cached(T::StaticClass()->GetName(), [] { return new T(); });
        return static_cast<T*>(OnScreenShown(
            ShowAsPopup(screen, T::StaticClass()->GetName(), _queueMode, _keepOpen, _slide, _fade, _fromLeft),
            _queueMode));
    }
    // The full screen of class T in place of every popup; the set-aside list is
    // forgotten. _queueMode and _keepOpen have no effect.
    template <typename T>
    T* ShowScreen(int32_t _queueMode = 0, bool /*_keepOpen*/ = false, bool _slide = false, bool _fade = true,
                  bool _fromLeft = false)
    {
        if (!CanShowScreen())
            return nullptr;
        Engine::Screen* screen = Cached(T::StaticClass()->GetName(), [] { return new T(); });
        return static_cast<T*>(
            OnScreenShown(ShowAsScreen(screen, T::StaticClass()->GetName(), _slide, _fade, _fromLeft), _queueMode));
    }
    // The popup of class T made with _argument, one instance per argument value;
    // it always enters from the right.
    template <typename T, typename A>
    T* ShowScreenByName(const A& _argument, int32_t _queueMode = 0, bool _keepOpen = false, bool _slide = true,
                        bool _fade = true)
    {
        if (!CanShowScreen())
            return nullptr;
        Engine::Screen* screen = PreparePopup<T>(_argument);
        return static_cast<T*>(OnScreenShown(
            ShowAsPopup(screen, T::StaticClass()->GetName(), _queueMode, _keepOpen, _slide, _fade, false), _queueMode));
    }
    // The popup ShowScreenByName<T>(_argument) will show, made when missing but
    // not shown: for a popup another screen opens later.
    template <typename T, typename A>
    T* PreparePopup(const A& _argument)
    {
        return static_cast<T*>(
            Cached(T::StaticClass()->GetName() + ArgumentText(_argument), [&_argument] { return new T(_argument); }));
    }
    // The instance ShowPopup<T> and ShowScreen<T> show, made when missing but not shown.
    template <typename T>
    T* GetCachedScreen()
    {
        return static_cast<T*>(Cached(T::StaticClass()->GetName(), [] { return new T(); }));
    }
    // Registers a shown screen (null passes through): current screen, the map's
    // message refresh, the activity-log line.
    Engine::Screen* OnScreenShown(Engine::Screen* _screen, int32_t _queueMode);
    // The screen and its id become the current ones; the level screen switches the
    // network and purchase updates off, any other screen on.
    void SetCurrentScreen(Engine::Screen* _screen, int32_t _id);
    // A full screen put up by its owner (the level's game screen) becomes the
    // current one, every popup closed; it is logged as shown.
    void EnterScreen(Engine::Screen* _screen);
    // Closes the front popup (bringing back a set-aside one after the last) or, with
    // none open, the front full screen. _direction 1 sends it out to the right; the
    // tab menu always closes with 0. Returns the new front screen; null while a
    // transition runs or when only one full screen is left.
    Engine::Screen* PopScreen(bool _direction = true);

    // The creatable screen class _name shown as the router shows it: the five full
    // screens as a full screen (fade only), any other as the ordinary popup, with
    // _queueMode and _fromLeft as ShowPopup takes them. Null, logged, for a name that
    // is no screen class; null while a transition runs.
    Engine::Screen* ShowScreenByClassName(const char* _name, int32_t _queueMode = 0, bool _fromLeft = false);
    // _name names a screen class that can be made by name.
    static bool IsScreenClassName(const char* _name);

    // Starts a mailbox fetch when forced or due, once the friends are known and
    // none runs; offline or signed out it only forgets the messages. With _keepShown the
    // messages stay until the fetch's answer replaces them, so a page showing them does not
    // empty meanwhile.
    void RefreshMessages(bool _force, bool _keepShown = false);
    // The messages page, online and signed in: a forced fetch as it opens, and the map's periodic
    // fetch kept going while the page covers the map (each frame, with its time).
    void FetchMessagesForPage();
    void UpdateMessagesForPage(uint32_t _frameTime);
    uint32_t GetForcedMessageRefreshCount() const { return m_forcedMessageRefreshes; }

    // The sign-in entry: the title screen ("SignInScreen"), opened from the game,
    // once a screen is current; before any (the first start) the landing screen
    // ("LandingScreen"). Both are made by name from the creatable classes.
    void ShowSignIn();
    // The game past the title screen (the level until the world map exists); the
    // application sets what it runs.
    void SetGameSessionStarter(std::function<void()> _starter) { m_gameSessionStarter = std::move(_starter); }
    void StartGameSession();
    // What going back to the title screen ends; the application sets it.
    void SetGameSessionEnder(std::function<void()> _ender) { m_gameSessionEnder = std::move(_ender); }

    // Shows the level screen for _level behind the loading overlay; null while a
    // transition runs, without a starter, or when the level cannot be played.
    Engine::Screen* StartLevel(MapDescriptionLevel* _level)
    {
        Engine::Screen* shown = s_levelStarter != nullptr ? s_levelStarter(_level) : nullptr;
        if (shown != nullptr) {
            m_mapPopupActive = false;
            m_newsPending = false;
        }
        return shown;
    }
    // Set as the program starts by the level screen's layer, which the router cannot see.
    static inline Engine::Screen* (*s_levelStarter)(MapDescriptionLevel*) = nullptr;

    // The id of the screen last shown or brought to the front; 0 before any.
    int32_t GetCurrentScreenId() const { return m_currentScreenId; }
    Engine::Screen* GetCurrentScreen() const { return m_currentScreen; }
    // The current screen is shown as a popup.
    bool IsCurrentScreenPopup() const;
    // No transition runs and the game screen is current: a level may move on to what follows.
    bool IsGameScreenSettled() const { return CanShowScreen() && GetCurrentScreenId() == kGameScreenId; }
    // The front screen the router shows; null when none.
    Engine::Screen* GetTopScreen() const;
    // The shown screen of id _id nearest the front (the level's game screen under kGameScreenId); null when none.
    Engine::Screen* FindScreen(int32_t _id) const;
    // The cached instance of the screen class _name (shown or not); null before its first showing.
    Engine::Screen* FindCachedScreen(const char* _name) const
    {
        const auto found = m_cache.find(Engine::String(_name));
        return found != m_cache.end() ? found->second.Get() : nullptr;
    }
    // What the router shows now, bottom to top, and the popups set aside, first to come back last.
    std::vector<Engine::String> GetShownNames() const;
    std::vector<Engine::String> GetSetAsideNames() const;

    // Points the friends leaderboard at the level.
    void SetLeaderboardLevel(int32_t _level);
    int32_t GetLeaderboardLevel() const { return m_leaderboardLevel; }
    // The gold shop ("PurchaseGoldScreen", made by name) as a popup, told where it was opened from.
    void ShowPurchaseGold(const char* _source);
    // Sends one life to the friend's account by mailbox, with the social request
    // id when not empty; counts it and makes the friend wait "giftTimeLimit".
    void SendLife(const Engine::String& _friendId, const std::string& _requestId);
    // Shows no interstitial advert: none is offered at the level's end.
    void ShowInterstitial(int32_t /*_advertType*/) {}
    // The content downloads are checked again on the next update (the install popups ask).
    void RecheckContentNow() { m_contentCheckCountdownMs = 0; }
    int32_t GetContentCheckCountdown() const { return m_contentCheckCountdownMs; }
    // A social sign-in from the HUD: offline the no-connection popup (false); else the
    // information screen while the remote toggle is on, or the sign-in popup after the profile
    // and the local settings are saved (true: a sign-in screen was asked for).
    bool OnConnectedAction();
    // The remote toggle "facebookInformationPopup" (on unless the settings say false): the
    // information screen comes before a social sign-in.
    static bool IsInformationPopupOn();
    // Leaves the social sign-in: not signed in next start, the connection closed.
    static void SignOut();

    // Gives _node, as its first child, a looping squash between (1, 1, 1) and
    // (1.05, 0.85, 1): bursts of at least 800 ms, one squash every 400 ms, each
    // burst (and the first) after _pauseMs at rest.
    static void AttachSquashPulse(Engine::Node* _node, uint32_t _pauseMs);

    // The shop can sell: the payment service is usable, the device online, the session holds an
    // access token, the store is ready and the catalogue's layout is known to it (asked through
    // s_isShopReady, which the catalogue above sets; false without it).
    bool CanOpenShop() const;
    static inline bool (*s_isShopReady)() = nullptr;
    // Where the shop is not open to sell: the no-connection popup when the store is ready, else
    // the store connection error; shown with _queueMode as ShowPopup takes it.
    void ShowShopUnavailable(int32_t _queueMode = 1);
    // A price of _cost gold the player cannot pay: the gold shop (told _source) when it can sell,
    // else a popup that says the gold is short and the shop cannot be reached now.
    void ShowNotEnoughGold(int32_t _cost, const char* _source);
    // The sale popups ("SaleScreenBundle", "SaleScreenPromotion", made by name) when the shop
    // can sell, else ShowShopUnavailable.
    void ShowSaleBundleScreen();
    void ShowSalePromotionScreen();
    // The HUD's sale button: the promoted item's bundle or promotion popup by its sale's popup
    // type, else the store-wide sale's promotion, else the gold shop.
    void OnSaleButtonPressed();
    // The gold counter's icon: the world point flying coins land on (false without the icon);
    // one 200 ms swell to 1.3 and back per call; a 100 ms sparkle over it; the counter redrawn.
    bool GetCoinIconPosition(Engine::Vec2& _world) const;
    void PulseCoinIcon();
    void SparkleCoinIcon();
    void RefreshCoinCounter() { RefreshGoldAndLives(); }
    uint32_t GetCoinIconPulseCount() const { return m_coinPulses; }
    // Run once on the first settled frame after the map is shown, with the map in front: the
    // popups the map offers by itself. Set by the shop screens' layer.
    static inline void (*s_onMapEntered)() = nullptr;
    bool IsCoinIconSparkling() const { return m_coinSparkleMs > 0; }
    // The lives counter's heart: the world point flying hearts land on (false without the
    // lives block); one 200 ms swell to 1.3 and back per call.
    bool GetLivesIconPosition(Engine::Vec2& _world) const;
    // The same point in _node's own space; (0, 0) without the lives block.
    Engine::Vec2 GetLivesIconPositionIn(Engine::Node& _node) const;
    void PulseLivesIcon();
    uint32_t GetLivesIconPulseCount() const { return m_livesPulses; }
    // The lives counter's heart sparkles for a moment.
    void PlayLivesParticles();
    // After a purchase that brings an unlimited period: the lives block redraws at once (its
    // time while the top bar shows) and its unlimited heart swells and bursts into sparkles once.
    void RefreshLives();
    // Null while no HUD layout is bound.
    LiveshudSection* GetLivesSection() const { return m_LivesSection.get(); }

    // --- Mailbox messages and gifting ---------------------------------------
    void SetMailboxCallbacks(IHudMailboxCB* _callbacks) { m_mailboxCallbacks = _callbacks; }
    // The application's refresh once the friends are fetched; a deferred one does nothing.
    void RequestMessageRefresh(bool _deferred);
    // The messages of the last completed fetch, less those accepted since, by id.
    const Crosslane_Legacy::Hivelet::Mailbox::MessagesById& GetMessages() const { return m_Messages; }
    int32_t GetMessageCount() const { return int32_t(m_Messages.size()); }
    // The messages page lists at most this many rows.
    static constexpr int32_t kMaxMessageRows = 50;
    // Whether the messages page gives a message a row: a life given or asked for by a
    // friend (_sender null for a stranger, or while the friends are not yet known). The
    // badge and the page share it, so the badge never counts a row the page leaves out.
    static bool IsMessageShown(int32_t _type, const Friend* _sender);
    // The fetched messages the page shows, up to kMaxMessageRows: the badge's number.
    int32_t GetShownMessageCount() const;
    bool IsFetchInProgress() const { return m_FetchInProgress; }
    // Queues an accept of the message with no reward (from no friend, or a type not shown),
    // unless a queued record holds it already.
    void DiscardMessage(const Crosslane_Legacy::Hivelet::Mailbox::Message& _message);
    void SendLifeRequest(const Engine::String& _friendId, const std::string& _requestId);
    void SendGateRequest(const Engine::String& _friendId, const Engine::String& _gateId, const std::string& _requestId);
    void SendGateHelp(const Engine::String& _friendId, const Engine::String& _gateId, const std::string& _requestId);
    // A life through the social network's request dialog, then by mailbox.
    void GiftLifeToFriend(const Engine::String& _friendId);
    // Run just before the HUD opens a social request dialog; set by the layer of the map's
    // popup choice, which shows no news on the way back.
    static inline void (*s_onSocialRequest)() = nullptr;
    void OnLifeGiftRequestSent(bool _cancelled, const std::string& _result);
    // The invite dialog's completion: each friend invited counts once per "inviteTimeLimit".
    void OnInviteRequestSent(bool _cancelled, const std::string& _result);
    // On the map only: the fetch timer, then m_MessageCountChanged.
    void UpdateMessagesBadge(uint32_t _frameTime);
    // Every 60 s of the time passed in, a fetch (RefreshMessages' _keepShown).
    void UpdateMessagesFetch(uint32_t _frameTime, bool _keepShown);
    // Starts accepting the first queued record unless one is being accepted.
    void AcceptNextMessage();
    // Sign-out: the messages, the queue and the current accept are forgotten.
    void ForgetMessages();
    // Every map frame, with the message count.
    Crosslane_Legacy::Signal1<int32_t> m_MessageCountChanged;

    // Empties the stack, forgets the cached screens and disables the HUD; for tests between levels.
    void Reset();

    // The screen side: never closed, never taking a touch itself.
    bool IsOverlay() override { return true; }
    bool OnTouchBegin(const Engine::Vec2& /*_position*/) override { return false; }
    bool OnTouchMove(const Engine::Vec2& /*_position*/) override { return false; }
    bool OnTouchEnd(const Engine::Vec2& /*_position*/) override { return false; }
    bool OnTwoTouchBegin(const Engine::Vec2& /*_first*/, const Engine::Vec2& /*_second*/) override { return false; }
    bool OnTwoTouchMove(const Engine::Vec2& /*_first*/, const Engine::Vec2& /*_second*/) override { return false; }
    bool OnTwoTouchEnd(const Engine::Vec2& /*_first*/, const Engine::Vec2& /*_second*/) override { return false; }
    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    // The per-frame work; none while the HUD is disabled.
    void UpdateScreen(uint32_t _frameTime) override;

    void SetCallbacks(IHudCB* _callbacks) { m_callbacks = _callbacks; }
    // The game session starts and ends; ending it also gives the player the challenge
    // tower's video continues again.
    void Enable() { m_isEnabled = true; }
    void Disable();
    bool IsEnabled() const { return m_isEnabled; }
    // Hides every section, then shows those of the current screen's id.
    void UpdateForCurrentScreen();
    // The friends leaderboard when signed in, else the login block; neither
    // without social features.
    void ShowLeaderboardOrLogin();
    // The sign-in incentive shows only to a player not connected to the social network.
    void UpdateSignInIncentive();
    // Writes the shown gold ("12,345") and lives.
    void RefreshGoldAndLives();
    // Moves the top sections down by _top and the bottom ones up by _bottom screen
    // pixels from the screen's edges, replacing the previous insets.
    void ApplySafeArea(float _top, float _bottom);
    // The canvas's scale and place for the screen as it is now: the HUD outlives the
    // application, and a new one's window may have another size.
    void FitToScreen();
    // Null before the layout is loaded or when its node is missing.
    HudSection* GetSection(eSection _section) const { return m_sections[size_t(_section)].get(); }
    TextLabel* GetGoldAmount() const { return m_goldAmount; }
    TextLabel* GetLivesAmount() const { return m_livesAmount; }
    Button* GetGoldButton() const { return m_goldButton; }
    Button* GetDailyBonusButton() const { return m_dailyBonusButton; }
    // The endless mode's button ("BrindleChallenge_hud"): hidden by the HUD, shown, bound
    // and hidden again by the map screen.
    Button* GetMetaMapButton() const { return m_metaMapButton; }
    // Screen pixels above the window's bottom that the bottom bar's plate covers as drawn
    // now; 0 while no button stands on the plate (it is not drawn then) or the bar is away.
    float GetBottomBarCover();
    static inline IHudDailyBonusCB* s_dailyBonus = nullptr;
    static inline IHudOffersCB* s_offers = nullptr;
    // The offer, promotion and content buttons (null before the layout or when missing).
    Button* GetNewsButton() const { return m_NewsButton; }
    Button* GetCrossPromoButton() const { return m_CrossPromoButton; }
    Button* GetDeviceOfferButton() const { return m_DeviceOfferButton; }
    Button* GetContentButton() const { return m_ContentButton; }
    Button* GetInstallButton() const { return m_InstallButton; }
    SpinnerGraphics* GetContentSpinner() const { return m_ContentSpinner.Get(); }
    HudInstallSparkle* GetInstallSparkle() const { return m_InstallSparkle.Get(); }
    // The challenge tower's strip: its root and its countdown.
    Engine::Node* GetTowerStrip() const { return m_TowerStrip; }
    TextLabel* GetTowerTimer() const { return m_TowerTimer; }
    // How the daily challenges' section is made over its layout node, set by the layer
    // that holds the challenges; with the layout in, the section is made at once.
    // Without it the HUD has no such section.
    using SectionMaker = std::unique_ptr<HudSection> (*)(Engine::Node* _node);
    void SetDailyChallengesSectionMaker(SectionMaker _maker);
    HudSection* GetDailyChallengesSection() const { return m_dailyChallenges.get(); }
    // The mini-event section: the maker, set by the layer that holds the events, is given the
    // HUD's layout root and adds the section's node under it. On the map the section slides
    // in while s_isMiniEventDue answers true (the current event counts down or runs), and the
    // content buttons give way to it; elsewhere it slides out.
    void SetMiniEventSectionMaker(SectionMaker _maker);
    HudSection* GetMiniEventSection() const { return m_miniEvent.get(); }
    static inline bool (*s_isMiniEventDue)() = nullptr;
    // How the friends leaderboard is made over the layout's "leaderboard_scrollpane",
    // set like the daily challenges' maker; without it the panel stays empty.
    using LeaderboardListMaker = std::unique_ptr<IHudLeaderboardList> (*)(Engine::Node* _panel);
    void SetLeaderboardListMaker(LeaderboardListMaker _maker);
    IHudLeaderboardList* GetLeaderboardList() const { return m_leaderboardList.get(); }

    // The four tab buttons of "Tabs_panel", in the tab menu's order.
    static constexpr const char* kTabButtonNames[4] = {"Messages_button", "challenges_button",
                                                       "daily_challenges_button", "settings_button"};
    static inline IHudTabsCB* s_tabs = nullptr;
    // The challenges badges recount the claimable quests at most this often.
    static constexpr float kChallengesRecountMs = 2000.0f;
    // Opens the tab menu on the tab of that button's name; the HUD's tab buttons hide while
    // it is open. Nothing while the router refuses.
    void ShowTabMenu(const Engine::String& _tab);
    // The messages badge shows only to a player online and signed in to the social network.
    static bool CanShowMessagesBadge();
    static int32_t CountUnclaimedDailyChallenges() { return s_tabs != nullptr ? s_tabs->CountUnclaimedDailyChallenges() : 0; }
    static int32_t GetClaimableQuestCount() { return s_tabs != nullptr ? s_tabs->GetClaimableQuestCount() : 0; }
    // The help desk's requests with unread replies; -1 when the help desk is off or missing.
    static int32_t GetSupportBadgeCount();
    // A badge's text: the count in decimal up to 50, "50+" above.
    static Engine::String FormatBadgeCount(int32_t _count);
    // Gives _icon a wobble of bursts of 0 to 20 degrees; the returned value is held at 0 with
    // SetWobbling(false). Null without an icon.
    static Engine::ValueF32* AttachWobble(Engine::Node* _icon);
    static void SetWobbling(Engine::ValueF32* _wobble, bool _on);
    // Shows a tab button's badge with _text, or hides it.
    static void SetBadge(Button* _button, bool _visible, const Engine::String& _text);
    Button* GetTabButton(size_t _index) const { return m_tabButtons[_index]; }
    // The activities tab's icon and background for an event type (a type without art of its
    // own leaves them); nothing when the type is the one shown.
    void UpdateActivitiesTabIcon(const Engine::String& _type);
    // Stores the type without changing the icons: they change when the frame's type next differs.
    void SetActivitiesTabEvent(const Engine::String& _type) { m_ActivitiesTabEvent = _type; }
    // The activities icon's and the tab's art for a type; false for a type without its own.
    static bool GetActivitiesArt(const Engine::String& _type, uint32_t& _icon, uint32_t& _tab);
    // A sale's remaining time as the sale buttons show it: "dd:hh:mm" from a day up, else "hh:mm:ss".
    static Engine::String FormatSaleTime(uint32_t _seconds);
    // The bottom section's two buttons of running local events (null before the layout).
    LocalEventHudButton* GetLocalEventButton(size_t _index) const { return m_LocalEventButtons[_index].get(); }

private:
    void BindTabButtons();
    void UnbindTabButtons();
    // The store-wide and targeted sale buttons of "middle_of_hud" with their countdowns. A
    // button shows its sale once the sale's art is in, with that art, and holds a reference on
    // the sale's art pack until the sale ends or the layout goes.
    void BindSaleButtons();
    void UnbindSaleButtons();
    void UpdateSaleTimers();
    void OnSaleAssetsReady(SaleEvent* _sale);
    void OnSaleEnded(SaleEvent* _sale);
    // The button's sale leaves it: hidden, back to the layout's art, the pack reference returned.
    void DropSale(size_t _button);
    // On the map, the oldest store result no screen claimed, in its result popup.
    void ShowPendingPurchaseResult();
    void OnSaleButtonClicked(const Engine::String& _button);
    std::array<Button*, 2> m_saleButtons{};
    std::array<Engine::SharedPtr<SaleEvent>, 2> m_shownSales;
    // Each button's "image_badge" and "image_popup" textures as the layout gives them.
    std::array<std::array<uint32_t, 2>, 2> m_saleButtonArt{};
    // The offer, promotion and content buttons and the tower strip (HudOffers.cpp).
    void BindOfferButtons();
    void UnbindOfferButtons();
    void OnOfferButtonClicked(const Engine::String& _button);
    void UpdatePromoButtons();
    // The news feed's placement became ready (or anything but empty) while the HUD is up.
    void OnAdStateChanged(Crosslane_Legacy::Hivelet::AdStateEvent& _event);
    void UpdateOfferButtons(uint32_t _frameTime);
    void UpdateContentButtons(uint32_t _frameTime);
    void UpdateTowerStrip();
    Button* m_NewsButton = nullptr;
    Button* m_CrossPromoButton = nullptr;
    Button* m_DeviceOfferButton = nullptr;
    Button* m_ContentButton = nullptr;
    Button* m_InstallButton = nullptr;
    Engine::Node* m_TowerStrip = nullptr;
    Button* m_TowerExit = nullptr;
    TextLabel* m_TowerTimer = nullptr;
    // Once the installing screen was opened from the HUD, no content button shows again this run.
    bool m_InstallPressed = false;
    // Turns on the content button while it shows; sparks over the install button.
    Engine::SharedPtr<SpinnerGraphics> m_ContentSpinner;
    Engine::SharedPtr<HudInstallSparkle> m_InstallSparkle;
    void PlaceOfferButtons();
    void OnTabButtonClicked(const Engine::String& _button);
    void UpdateTabBadges(uint32_t _frameTime);
    void SetTabButtonsVisible(bool _visible);
    std::array<Button*, 4> m_tabButtons{};
    Engine::ValueF32* m_EnvelopeWobble = nullptr;
    Engine::ValueF32* m_TrophyWobble = nullptr;
    float m_ChallengesTimer = 0.0f;
    Engine::String m_ActivitiesTabEvent;
    std::unique_ptr<LiveshudSection> m_LivesSection;
    // The local-event buttons: hidden, then on the map and the tower map one per running kind.
    void BindLocalEventButtons();
    void ShowLocalEventButtons();
    std::array<std::unique_ptr<LocalEventHudButton>, 2> m_LocalEventButtons;

    Hud();
    ~Hud() override;
    void OnSafeAreaChanged();
    void OnGoldClicked(const Engine::String& _button);
    Engine::Node* FindInLayout(const char* _name) const;
    // The bottom bar's plate shows only under a button that stands on it.
    void UpdateBottomPlate();
    void ShowSection(eSection _section);
    void OnDailyBonusClicked(const Engine::String& _button);
    // The bottom bar's sign-in: the connected action (offline, the no-connection popup).
    void OnSignInClicked(const Engine::String& _button);
    void MakeDailyChallengesSection();
    void MakeLeaderboardList();
    void MakeMiniEventSection();
    bool IsMiniEventShown() const { return m_miniEvent && m_miniEvent->IsShowing(); }

    struct Shown {
        Engine::SharedPtr<Engine::Screen> screen;
        Engine::String name;
        bool popup;
    };

    static Engine::String ArgumentText(int32_t _argument) { return Engine::String::FromInt(_argument); }
    static Engine::String ArgumentText(const char* _argument) { return Engine::String(_argument); }
    static Engine::String ArgumentText(const Engine::String& _argument) { return _argument; }

    template <typename F>
    Engine::Screen* Cached(const Engine::String& _key, F _make)
    {
        auto found = m_cache.find(_key);
        if (found == m_cache.end())
            found = m_cache.emplace(_key, Engine::SharedPtr<Engine::Screen>(_make())).first;
        return found->second.Get();
    }
    Engine::Screen* ShowAsPopup(Engine::Screen* _screen, const Engine::String& _name, int32_t _queueMode,
                                bool _keepOpen, bool _slide, bool _fade, bool _fromLeft);
    Engine::Screen* ShowAsScreen(Engine::Screen* _screen, const Engine::String& _name, bool _slide, bool _fade,
                                 bool _fromLeft);
    void PushPopup(Engine::Screen* _screen, const Engine::String& _name, bool _fromLeft, bool _slide, bool _fade);
    void ClosePopup(bool _direction, bool _slide, bool _fade);
    bool HasPopupOpen() const { return !m_stack.empty() && m_stack.back().popup; }
    bool IsPopupOpenBehind(const Engine::Screen* _screen) const
    {
        return std::any_of(m_stack.begin(), m_stack.end(),
                           [_screen](const Shown& _shown) { return _shown.popup && _shown.screen.Get() == _screen; });
    }
    void SetAside(const Shown& _shown);
    void ForgetSetAside(const Engine::Screen* _screen);
    static void LogShownScreen(const Engine::String& _name);

    IHudCB* m_callbacks = nullptr;
    bool m_isEnabled = false;
    std::array<std::unique_ptr<HudSection>, eSection_Count> m_sections;
    Button* m_goldButton = nullptr;
    TextLabel* m_goldAmount = nullptr;
    TextLabel* m_livesAmount = nullptr;
    std::array<Engine::Node*, 3> m_signInIncentive{};
    Button* m_signInButton = nullptr;
    std::array<Engine::Node*, 2> m_saleBadges{};
    int32_t m_shownGold = -1;
    int32_t m_shownLives = -1;

    std::map<Engine::String, Engine::SharedPtr<Engine::Screen>> m_cache;
    std::vector<Shown> m_stack;
    std::vector<Shown> m_setAside;
    Engine::Screen* m_currentScreen = nullptr;
    int32_t m_currentScreenId = ScreenId::kNone;
    bool m_needsUpdate = false;
    bool m_startupFlag = true;
    bool m_mapPopupActive = false;
    bool m_newsPending = false;
    bool m_afterWin = false;
    uint32_t m_forcedMessageRefreshes = 0;
    int32_t m_leaderboardLevel = 0;
    std::function<void()> m_gameSessionStarter;
    std::function<void()> m_gameSessionEnder;
    Button* m_dailyBonusButton = nullptr;
    Button* m_metaMapButton = nullptr;
    Widget* m_bottomPlate = nullptr;
    std::unique_ptr<HudSection> m_dailyChallenges;
    SectionMaker m_makeDailyChallengesSection = nullptr;
    std::unique_ptr<HudSection> m_miniEvent;
    SectionMaker m_makeMiniEventSection = nullptr;
    // The bottom group's offset: down to the real bottom edge, up by the safe area's inset.
    float m_bottomOffset = 0.0f;
    std::unique_ptr<IHudLeaderboardList> m_leaderboardList;
    LeaderboardListMaker m_makeLeaderboardList = nullptr;
    // Until the HUD re-checks the content downloads on the map: at once, then every 10000 ms.
    int32_t m_contentCheckCountdownMs = 0;
    // The gold icon's pulse and sparkle, and the lives heart's pulse, run by UpdateCoinIcon.
    void UpdateCoinIcon(uint32_t _frameTime);
    uint32_t m_coinPulses = 0;
    uint32_t m_coinPulseMs = 0;
    uint32_t m_livesPulses = 0;
    uint32_t m_coinSparkleMs = 0;
    Engine::SharedPtr<Engine::Node> m_coinSparkle;
    bool m_mapEntered = false;
    // The mailbox side (HudMessages.cpp).
    friend class HudMailboxListener;
    Crosslane_Legacy::Hivelet::Mailbox* FindMailbox() const;
    void OnMailboxState(int32_t _state);
    void OnMessageDeleted(bool _succeeded);
    void DeleteNextAccepted();
    void OnMessagesAccepted(const AcceptInProgress& _record);
    void SendMessage(const Engine::String& _friendId, const Message& _message);
    IHudMailboxCB* m_mailboxCallbacks = nullptr;
    std::unique_ptr<HudMailboxListener> m_mailboxListener;
    Crosslane_Legacy::Hivelet::Mailbox::MessagesById m_Messages;
    // Each fetched message's type by id (0 for a body that gives none): parsed once per
    // fetch, as a bad body is logged each time it is parsed.
    std::map<std::string, int32_t> m_MessageTypes;
    bool m_FetchInProgress = false;
    float m_FetchTimer = 0.0f;
};

} // namespace Kelvane::Fizzgrove

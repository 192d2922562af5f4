#pragma once
#include "source/gui/GUIScreen.h"
#include "source/gui/ScreenIds.h"

#include "engine/Core/SharedPtr.h"
#include "engine/Core/String.h"
#include "engine/Scenegraph/NodeExtents.h"
#include "source/maphud/SummaryWorld.h"
#include "source/screens/Loading/SpinnerGraphics.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove {

class Button;
class Dialog;
class MapDescriptionLevel;
class Widget;

// The score shown counting up from 0 to its target on a cubic ease-out. The time
// it is advanced by is the caller's to scale: the summaries pass twice the frame
// time, so the five-second ease takes 2.5 s.
struct ScoreCountUp {
    float elapsed = 0.0f;   // seconds
    uint32_t current = 0;
    uint32_t target = 0;
    uint32_t duration = 5;  // seconds

    void Restart(uint32_t _target)
    {
        elapsed = 0.0f;
        current = 0;
        target = _target;
    }
    // Moves the count on by _ms; past the duration it rests on the target.
    void Advance(float _ms);
    bool IsDone() const { return current == target; }
};

// The rectangle a node and all its children cover, in the node's parent's frame less
// the node's own move: its extents widened by each child's bounds through the child's matrix.
Engine::Rect GetNodeTreeBounds(Engine::Node& _node);

// What the level end tells a summary of the finished level.
struct LevelSummaryResult {
    int32_t score = 0;
    int32_t stars = 0;
    bool featherEarned = false;
    // The level to try again; null when there is none to start (a screen opened on its own).
    MapDescriptionLevel* level = nullptr;
    uint32_t levelNumber = 0;
    int32_t mapId = 0;
    bool hardLevel = false;
    // The level's result raised its record (the level end's statistic 40).
    bool newHighScore = false;
    // The level-blast event's best score, for a level-blast level.
    uint32_t levelBlastBestScore = 0;
    // The level is a challenge-tower level; its lose popup never marks it hard.
    bool challengeTower = false;
    // The lose popup's retry: the running event gives it without a life.
    bool freeRetry = false;
    // The level file's objective; -1 unknown.
    int32_t objective = -1;
    // The daily statistics the level moved, for the daily quests' panels.
    std::vector<int32_t> dailyStats;

    static constexpr int32_t kLevelBlastMapId = 7;
    bool IsLevelBlast() const { return mapId == kLevelBlastMapId; }
};

// The end-of-level summaries' base: the finished level's title, score and stars
// on the "main" dialog of its layout. Stars show as pictures over their empty
// slots, the third mirrored; the result may come before or after the layout is built.
class SummaryScreen : public GUIScreen {
    KELVANE_CLASS(SummaryScreen, GUIScreen)

public:
    // The layout's dialog that holds the score, the stars and the buttons.
    static constexpr const char* kPanelName = "main";
    static constexpr int32_t kMaxStars = 3;
    static constexpr const char* kTryAgainButton = "button_try_again";
    static constexpr const char* kContinueButton = "button_continue";
    static constexpr const char* kBackButton = "button_back";
    static constexpr const char* kLayoutScoreLabel = "text_level_score";

    SummaryScreen(const char* _layoutName, int32_t _screenId) : GUIScreen(_layoutName, uint32_t(_screenId), 0), m_layoutName(_layoutName) {}

    void SetResult(const LevelSummaryResult& _result);
    const LevelSummaryResult& GetResult() const { return m_result; }
    int32_t GetScore() const { return m_result.score; }
    int32_t GetStars() const { return m_result.stars; }
    void OnLayoutLoaded() override;
    // The star picture i (0-based) of the layout; null before the layout is built.
    Widget* GetStar(int32_t _index) const { return m_stars[size_t(_index)]; }

protected:
    // The result is on the layout; subclasses add their own parts.
    virtual void ShowResult();
    // Null, logged, when the layout lacks it.
    Widget* FindInPanel(const char* _name) const;
    // Connects the click of the panel's button _name, when the layout has it.
    template <typename T>
    Button* ConnectButton(const char* _name, void (T::*_handler)(const Engine::String&));
    // The score label's text.
    void SetScoreText(uint32_t _score);
    // Tries the level again when there is one; the plain summaries return to the title otherwise.
    void StartLevelAgain();
    // Back to the world map after the level.
    void LeaveForTheMap();

    const char* m_layoutName;
    // The label of "main" that shows the score.
    const char* m_scoreLabelName = kLayoutScoreLabel;
    LevelSummaryResult m_result;
    std::array<Widget*, kMaxStars> m_stars{};
};

// The base of the level-won popups: plays the reveal of each earned star, then of the
// feather, each starting when the one before stops; counts the score up from 0 and
// sends the player on once; a continue pressed during a window transition leaves when
// it has ended. Nothing moves while a transition runs. Without the summaries' world
// the earned stars and feather show at once as the layout's pictures.
class BaseWinScreen : public SummaryScreen, public Engine::FlashPlayerNode::IAnimationListener {
    KELVANE_CLASS(BaseWinScreen, SummaryScreen)

public:
    // The star pictures: the second star's, the first and third stars'; the feather's.
    static constexpr uint32_t kStarArt = 0x87D451E7;
    static constexpr uint32_t kSecondStarArt = 0xBC2AF4EF;
    static constexpr uint32_t kFeatherArt = 0x9AF3DDC1;
    // The counting score stands in the layout's label's place, in the level's score font.
    static constexpr const char* kScoreLabelName = "winScreen";
    static constexpr uint32_t kScoreFont = 0xD3053F63;

    // _kind 1: the guest-bird challenge layout; any other the plain one.
    explicit BaseWinScreen(int32_t _kind);

    void SetResult(const LevelSummaryResult& _result);
    const ScoreCountUp& GetCountUp() const { return m_countUp; }
    // The reveals of this showing in playing order, stars then feather.
    const std::vector<Engine::SharedPtr<Engine::FlashPlayerNode>>& GetReveals() const { return m_reveals; }
    // The reveals not yet played to their end.
    size_t GetPendingReveals() const { return m_reveals.size() - m_nextReveal; }
    void UpdateScreen(uint32_t _frameTime) override;
    bool HandleBack() override;
    // A reveal's end: the particle burst on it.
    void OnAnimationFinished(Engine::FlashPlayerNode* _node) override { OnRevealFinished(_node); }

protected:
    void ShowResult() override;
    virtual void UpdateContent(uint32_t /*_frameTime*/) {}
    virtual void OnTryAgainPressed() {}
    // Leaves the screen; called once per press, after any transition.
    virtual void OnContinue() = 0;
    // A star or the feather has appeared: a burst of particles on it.
    virtual void OnRevealFinished(Engine::Node* _reveal);
    // OnContinue at the first frame no transition runs.
    void ContinueWhenSettled() { m_continuePending = true; }

private:
    void OnTryAgainClicked(const Engine::String&) { OnTryAgainPressed(); }
    void OnContinueClicked(const Engine::String&);
    // The front reveal started, or passed once it has stopped; the count-up's step
    // shown on the score label.
    void StepRevealsAndCount(uint32_t _frameTime);
    // The picture _widget hidden and its reveal queued in its place.
    void QueueReveal(ISummaryWorld& _world, Widget& _widget, uint32_t _artId, bool _mirrored);
    void ClearReveals();
    // The layout's score label, while it is there, gives way to the screen's own.
    void ReplaceScoreLabel();
    static bool IsTransitioning();

    ScoreCountUp m_countUp;
    std::vector<Engine::SharedPtr<Engine::FlashPlayerNode>> m_reveals;
    size_t m_nextReveal = 0;
    bool m_continuePending = false;
};

// The quest-progress panels of a won level's summary, shown one at a time: each
// slides in from the left, fills, plays its completion, waits a second and slides
// out to the right as the next comes in; the last one stays.
class QuestDisplayScreen {
public:
    static constexpr uint32_t kPanelWaitMs = 1000;

    virtual ~QuestDisplayScreen() = default;
    virtual void SetUpQuestPositions(Dialog& _dialog) = 0;
    // The node the panels hang from.
    virtual Dialog* GetQuestParent() const = 0;

    void UpdateQuestPanels(uint32_t _dt);
    void OnQuestPanelChanged(ISummaryQuestPanel* _panel, int32_t _code);
    const std::vector<std::unique_ptr<ISummaryQuestPanel>>& GetQuestPanelList() const { return m_panels; }

protected:
    // Appends a panel and follows its state changes.
    void AddPanel(std::unique_ptr<ISummaryQuestPanel> _panel);
    void ReleasePanels() { m_panels.clear(); }

    Engine::Vec2 m_centre{0.0f, 0.0f};
    Engine::Vec2 m_left{0.0f, 0.0f};
    Engine::Vec2 m_right{0.0f, 0.0f};
    std::vector<std::unique_ptr<ISummaryQuestPanel>> m_panels;
};

// Shown after a won level of the main maps and a won level-blast level: the level
// record that unlocks the next level, the high-score badge, the hard-level mark, the
// quest panels and the way back to the map in the mode the record asks.
class SummaryScreenWin : public BaseWinScreen, public QuestDisplayScreen {
    KELVANE_CLASS(SummaryScreenWin, BaseWinScreen)

public:
    static constexpr const char* kLayoutName = "screen_summary_win.json";
    static constexpr uint32_t kHighScoreBadge = 0xB8FBC6BF;
    static constexpr uint32_t kHardLevelFlame = 0x1FD167EB;
    static constexpr int32_t kMaxQuestPanels = 3;
    explicit SummaryScreenWin(int32_t _kind = 0) : BaseWinScreen(_kind) {}

    void SetUpQuestPositions(Dialog& _dialog) override;
    Dialog* GetQuestParent() const override;
    // What the level record answered when the layout was built.
    int32_t GetLevelRecord() const { return m_levelRecord; }
    // The badge and hard-mark timelines shown; null when not.
    Engine::Node* GetHighScoreBadge() const { return m_badge; }
    Engine::Node* GetHardLevelFlame() const { return m_flame; }
    void OnLayoutUnloaded() override;

    // Set by the level end when the rate prompt is due: the store's own review prompt
    // is asked for once, on the first frame no screen transition runs; until then
    // try again and continue do nothing.
    void SetRequestStoreReview(bool _request) { m_requestStoreReview = _request; }
    bool IsStoreReviewRequested() const { return m_requestStoreReview; }
    uint32_t GetContinueCount() const { return m_continues; }

protected:
    void ShowResult() override;
    void UpdateContent(uint32_t _frameTime) override;
    void OnTryAgainPressed() override;
    void OnContinue() override;
    // Appends the panels to show, in order: the daily quests' here.
    virtual void CreateQuestPanels();

private:
    // Runs once per layout build, when the result and the layout are both there.
    void SetUpContent(Dialog& _main);
    void AddQuestPanels();
    void SetUpBadges(Dialog& _main);

    bool m_requestStoreReview = false;
    // The interstitial is tried at the first continue only; its close leads on once.
    bool m_interstitialTried = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    uint32_t m_continues = 0;
    int32_t m_levelRecord = 0;
    bool m_released = true;
    Engine::Node* m_badge = nullptr;
    Engine::Node* m_flame = nullptr;
};

// The lose popups' base: the level's objective, the hard-level header, try again
// (through the level's information, or at once after a quit, or the lives shop
// without lives) and, when rewarded adverts are possible, a retry with a free boost
// for watching one. Back asks for a cloud save and leaves by the subclass's road.
class BaseSummaryScreenLose : public SummaryScreen {
    KELVANE_CLASS(BaseSummaryScreenLose, SummaryScreen)

public:
    static constexpr const char* kLayoutName = "screen_summary_lose.json";
    static constexpr uint32_t kHardLevelHeader = 0x11630D9A;
    static constexpr uint32_t kEventAdvertArt = 0x84E759ED;
    // Offer modes: no advert offer, a rewarded video for a random free boost, one for
    // the running boost-advert event's boost.
    enum eOffer : int32_t { eOffer_None = 1, eOffer_Advert = 2, eOffer_EventAdvert = 3 };

    explicit BaseSummaryScreenLose(int32_t _kind);

    void SetPlayerQuit(bool _quit) { m_playerQuit = _quit; }
    bool DidPlayerQuit() const { return m_playerQuit; }
    void SetOfferMode(int32_t _mode) { m_offerMode = _mode; }
    int32_t GetOfferMode() const { return m_offerMode; }
    bool HandleBack() override;
    void UpdateScreen(uint32_t _frameTime) override;
    void OnLayoutUnloaded() override;
    void OnTransitionInDone() override;

    // A rewarded advert's result code: 1 marks the reward earned, 2 grants the reward,
    // 3 grants an earned one; 0 (or 3 without an earned reward) retries without a boost.
    void OnAdvertReward(int32_t _code);
    // The booster button: the free-boost explanation the first time, then the video.
    void OnWatchAdvertPressed();
    // The try-again button.
    virtual void OnTryAgainPressed();
    bool IsRewardEarned() const { return m_rewardEarned; }
    Button* GetTryAgainButton() const { return m_tryAgain; }
    Button* GetBoosterButton() const { return m_booster; }
    // Turns from the video's request until the retry; null without a retry panel.
    SpinnerGraphics* GetSpinner() const { return m_spinner.Get(); }

protected:
    void ShowResult() override;
    // The subclass's retry dialogs; it sets the try-again and booster buttons.
    virtual void SetUpLosePanel() {}
    virtual void ReleaseLosePanel() {}
    virtual void UpdateLosePanel(uint32_t /*_frameTime*/) {}
    virtual void OnShown() {}
    // Where back leads.
    virtual void OnClose() = 0;
    // The retry costs no life.
    virtual bool GetRetryLifeFlag() const { return m_result.freeRetry; }
    virtual void SetUpHardLevelHeader();
    // The level again at once; without lives (and not free) the lives shop instead.
    void RetryLevel(bool _free);

    Button* m_tryAgain = nullptr;
    Widget* m_advertPanel = nullptr;
    Widget* m_eventAdvertPanel = nullptr;
    Widget* m_availableArt = nullptr;
    Widget* m_unavailableArt = nullptr;
    Button* m_booster = nullptr;

private:
    void SetUpOnce();
    void SetUpSpinner();
    void GrantReward();
    void SetButtonsActive(bool _active);
    bool IsAdvertPossible() const;
    void OnTryAgainClicked(const Engine::String&) { OnTryAgainPressed(); }
    void OnBoosterClicked(const Engine::String&) { OnWatchAdvertPressed(); }
    void OnBackClicked(const Engine::String&) { HandleBack(); }

    Engine::SharedPtr<SpinnerGraphics> m_spinner;
    int32_t m_offerMode = eOffer_None;
    bool m_playerQuit = false;
    // Starts true: a provider that reports only the end (code 3) still grants; a code 2
    // clears it, so a code 3 after it retries without a second grant.
    bool m_rewardEarned = true;
    bool m_startAdvertPending = false;
    bool m_listening = false;
    bool m_setUp = false;
};

// What the level end tells the lose popup of a broken win streak, which sits above it.
class IWinStreakLoseScreen {
public:
    virtual ~IWinStreakLoseScreen() = default;
    // The record's consumed awards and streak, and the icons of the event's reward tiers.
    virtual void SetWinStreakInfo(int32_t _consumed, int32_t _streak, const std::vector<uint32_t>& _tierIconIds) = 0;
};

// The lose popup of ordinary levels: one of three retry dialogs by the offer mode;
// back leads to the map.
class GeneralLoseScreen : public BaseSummaryScreenLose {
    KELVANE_CLASS(GeneralLoseScreen, BaseSummaryScreenLose)

public:
    // The breaking heart's timeline (its placeholder picture shows unlimited lives).
    static constexpr uint32_t kHeartBreak = 0x5A0C0B01;
    static constexpr uint32_t kUnlimitedLives = 0x7CD56A1F;

    explicit GeneralLoseScreen(int32_t _kind = 0) : BaseSummaryScreenLose(_kind) {}

    // The heart in the placeholder's place; null with unlimited lives, before the layout
    // and when its timeline is not loaded.
    Engine::Node* GetHeart() const { return m_heart; }

protected:
    void SetUpLosePanel() override;
    // The event panels hidden and the retry dialog of the offer mode shown with its buttons.
    void SetUpRetryButtons();
    void ReleaseLosePanel() override { m_heart = nullptr; }
    // The heart breaks once the popup has opened.
    void OnShown() override;
    void OnClose() override;

private:
    void SetUpHeart();

    Engine::Node* m_heart = nullptr;
};

} // namespace Kelvane::Fizzgrove

#pragma once
#include "engine/Core/String.h"
#include "engine/Core/Vector.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

namespace Questbook {
class QuestbookObject;
}
struct LevelSummaryResult;

// One quest-progress panel of a won level's summary: a count toward a target.
struct QuestPanelData {
    // A questbook quest's panel: the count, the icon and the text come from the quest,
    // which outlives the panel; only the title is taken from here.
    const Questbook::QuestbookObject* quest = nullptr;
    int32_t current = 0;
    int32_t target = 0;
    uint32_t imageId = 0;
    Engine::String title;
    Engine::String text;
    // The count text ("current / target") is shown.
    bool showCount = true;
};

// One quest panel of a won level's summary, as the world above the HUD builds it on
// a panel node. It runs the step its owner starts and reports each step's end with
// the state it finished; it never changes state by itself. It holds the node and
// takes it from its parent when destroyed.
class ISummaryQuestPanel {
public:
    enum eState : int32_t { kIdle = 0, kMovingIn = 1, kFilling = 2, kCompleting = 3, kWaiting = 4, kMovingOut = 5 };
    using ChangedCallback = std::function<void(ISummaryQuestPanel*, int32_t)>;

    virtual ~ISummaryQuestPanel() = default;

    virtual void SetChangedCallback(ChangedCallback _changed) = 0;
    // 0 and 2 are taken; 3 plays the completion animation, refused (false) without one.
    virtual bool SetState(int32_t _state) = 0;
    // Only state 4.
    virtual bool StartWait(int32_t _state, float _milliseconds) = 0;
    // Only states 1 and 5: the panel slides from _from to _to in 1000 ms.
    virtual bool StartMove(int32_t _state, const Engine::Vec2& _from, const Engine::Vec2& _to) = 0;
    virtual void Update(float _dtMs) = 0;
    virtual int32_t GetState() const = 0;
    virtual Engine::Node* GetRootNode() const = 0;
};

// What the level summaries ask of the world above the HUD: the player's progress,
// the map, the level's popups, the running game and its effects. The screens' layer
// installs one as the application starts; without one the summaries show the result
// and lead back as the plain router can.
class ISummaryWorld {
public:
    virtual ~ISummaryWorld() = default;

    // Null when none is installed.
    static ISummaryWorld* Get() { return s_instance; }
    static void Install(ISummaryWorld* _world) { s_instance = _world; }

    // The won level's record: the next level unlocked when due, the profile's stat
    // notifications and the level-achieved event for 1 and 2. 0 nothing unlocked, 1
    // the next level, 2 the next area's first level, 3 the area's gate closed, 4 the
    // next level's content missing; 0 for a level the world does not know.
    virtual int32_t UpdateLevelRecord(const LevelSummaryResult& _result) = 0;
    // The map after a won level, in the mode the record asks.
    virtual void ContinueAfterWin(const LevelSummaryResult& _result, int32_t _levelRecord) = 0;
    // The map after a lost level.
    virtual void ReturnToMapAfterLoss() = 0;
    virtual bool HasLivesToPlay() const = 0;
    virtual bool HasUnlimitedLives() const = 0;
    virtual void RequestCloudSync() = 0;
    // The level's information popup, to play it again; false when the router refused.
    // _advertPlay (an advert can be shown) offers the free boost where incentivised adverts
    // are allowed at the level reached.
    virtual bool ShowLevelInfo(const LevelSummaryResult& _result, bool _fromLoseScreen, bool _advertPlay) = 0;
    // The lives shop, setting the summary aside.
    virtual void ShowPurchaseLives() = 0;
    // The lost level again at once: the running game restarted, or the level started anew.
    virtual void RetryLevel(const LevelSummaryResult& _result) = 0;
    // The next level started is marked as started from this screen.
    virtual void SetOriginScreenName(const char* _name) = 0;
    // The progress the won level brought to events and quests, in showing order.
    virtual std::vector<QuestPanelData> GetQuestPanels(const LevelSummaryResult& _result) = 0;
    // The panel of _data built on _panel, a new instance of the layout's panel dialog.
    virtual std::unique_ptr<ISummaryQuestPanel> MakeQuestPanel(Engine::Node* _panel, const QuestPanelData& _data) = 0;
    // The first rewarded video asked for from a lose popup is explained first: true when
    // the explanation opened (its watch button calls _onWatch); false once it was seen.
    virtual bool ShowFreeBoostExplanation(std::function<void()> _onWatch) = 0;
    virtual void ShowNoAdvertsAvailable() = 0;
    // A rewarded video for a free boost began showing.
    virtual void OnAdvertStarted() = 0;
    // The reward of a watched video: a boost queued for the next level start (a random
    // one in offer mode 2, the boost-advert event's in mode 3), counted and reported.
    virtual void GrantAdvertBoost(int32_t _offerMode) = 0;
    // The level-start interstitial over a won level's summary, when the remote settings,
    // the level reached, the placement and the connection allow it: true when it showed.
    // _onClosed runs once, when that advert has closed (never for another one).
    virtual bool ShowInterstitial(std::function<void()> _onClosed) = 0;
    // Whether a lose popup shows the free-boost offer, for the next level start's statistics.
    virtual void SetBoostOfferShown(bool _shown) = 0;
    // A timeline node of the asset id started in the play mode; null when it is not loaded.
    virtual Engine::Node* MakeTimelineNode(uint32_t _assetId, int32_t _playMode) = 0;
    // A particle burst on the node, once, that removes itself when its particles are gone.
    virtual void AddPopBurst(Engine::Node* _node) = 0;
    // The reveal of a won level's star or feather: the picture _artId drawn at _size,
    // showing its first frame until played; its end goes to _listener.
    virtual Engine::FlashPlayerNode* MakeStarReveal(uint32_t _artId, const Engine::Vec2& _size,
                                                    Engine::FlashPlayerNode::IAnimationListener* _listener) = 0;

private:
    static inline ISummaryWorld* s_instance = nullptr;
};

} // namespace Kelvane::Fizzgrove

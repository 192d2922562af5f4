#pragma once
#include "engine/Core/String.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

struct LevelSummaryResult;

// One quest-progress panel of a won level's summary: a count toward a target.
struct QuestPanelData {
    int32_t current = 0;
    int32_t target = 0;
    uint32_t imageId = 0;
    Engine::String title;
    Engine::String text;
    // The count text ("current / target") is shown.
    bool showCount = true;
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
    virtual void RequestCloudSync() = 0;
    // The level's information popup, to play it again; false when the router refused.
    virtual bool ShowLevelInfo(const LevelSummaryResult& _result, bool _fromLoseScreen, bool _advertPlay) = 0;
    // The lives shop, setting the summary aside.
    virtual void ShowPurchaseLives() = 0;
    // The lost level again at once: the running game restarted, or the level started anew.
    virtual void RetryLevel(const LevelSummaryResult& _result) = 0;
    // The next level started is marked as started from this screen.
    virtual void SetOriginScreenName(const char* _name) = 0;
    // The progress the won level brought to events and quests, in showing order.
    virtual std::vector<QuestPanelData> GetQuestPanels(const LevelSummaryResult& _result) = 0;
    // The first rewarded video asked for from a lose popup is explained first: true when
    // the explanation opened (its watch button calls _onWatch); false once it was seen.
    virtual bool ShowFreeBoostExplanation(std::function<void()> _onWatch) = 0;
    virtual void ShowNoAdvertsAvailable() = 0;
    // A rewarded video for a free boost began showing.
    virtual void OnAdvertStarted() = 0;
    // The reward of a watched video: a boost queued for the next level start (a random
    // one in offer mode 2, the boost-advert event's in mode 3), counted and reported.
    virtual void GrantAdvertBoost(int32_t _offerMode) = 0;
    // A timeline node of the asset id started in the play mode; null when it is not loaded.
    virtual Engine::Node* MakeTimelineNode(uint32_t _assetId, int32_t _playMode) = 0;
    // A particle burst on the node, once, that removes itself when its particles are gone.
    virtual void AddPopBurst(Engine::Node* _node) = 0;

private:
    static inline ISummaryWorld* s_instance = nullptr;
};

} // namespace Kelvane::Fizzgrove

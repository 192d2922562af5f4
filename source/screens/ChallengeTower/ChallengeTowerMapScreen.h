#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Timer.h"
#include "source/screens/ChallengeTower/MapScreenScroller.h"

#include <cstdint>
#include <memory>

namespace Kelvane::Fizzgrove {

class ChallengeTowerMapReader;
class EventChallengeTowerProperties;
class EventProperties;

// The full screen of the challenge tower: four stacked tiles with their decorations and one
// node per level, dragged up and down. It is rebuilt from the running tower event and the
// player's progress on each fade-in and dropped when it has gone. Level 1 unlocks a second
// after the fade-in when it is locked. Works in device pixels; the tower is designed 768
// pixels wide and four tiles of 450 high.
class ChallengeTowerMapScreen : public MapScreenScroller {
    KELVANE_CLASS(ChallengeTowerMapScreen, Screen)

public:
    static constexpr int32_t kScreenId = 38;
    static constexpr float kDesignWidth = 768.0f;
    static constexpr float kTileHeight = 450.0f;
    static constexpr int32_t kTileCount = 4;
    static constexpr float kUnlockDelay = 1000.0f;

    enum ePendingAction : int32_t { kActionNone = 0, kActionLevelInfo = 1, kActionGrandPrize = 2, kActionWorldMap = 3 };

    ChallengeTowerMapScreen();
    ~ChallengeTowerMapScreen() override;

    bool Update() override;
    void OnTransitionInStarted() override;
    // Builds the tower of the running event; without one (logged) the world map is shown.
    void OnTransitionInDone() override;
    void OnTransitionOutDone() override;

    void SetPendingAction(int32_t _action) { m_pendingAction = _action; }
    int32_t GetPendingAction() const { return m_pendingAction; }
    // Everything shown, from the event's current map and the player's tower progress.
    void Build(EventChallengeTowerProperties& _event);
    void Clear();

    Engine::Node* GetTiles() const { return m_tiles.Get(); }
    Engine::Node* GetLevels() const { return m_levels.Get(); }
    Engine::Node* GetDecorations() const { return m_decorations.Get(); }
    float GetMinScrollY() const { return m_minScrollY; }
    float GetMaxScrollY() const { return m_maxScrollY; }

private:
    void OnUnlockTimer();
    void OnLevelPressed(const Engine::String& _name);
    void RunPendingAction();
    static void GoToWorldMap();

    int32_t m_state = 0;
    int32_t m_pendingAction = kActionNone;
    uint32_t m_levelToUnlock = 0;
    Engine::Timer m_unlockTimer;
    std::shared_ptr<ChallengeTowerMapReader> m_mapReader;
    Engine::SharedPtr<Engine::Node> m_tiles;
    Engine::SharedPtr<Engine::Node> m_levels;
    Engine::SharedPtr<Engine::Node> m_decorations;
    Engine::SharedPtr<EventProperties> m_eventProperties;
    float m_minScrollY = 0.0f;
    float m_maxScrollY = 0.0f;
};

} // namespace Kelvane::Fizzgrove

#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "engine/Signals/SignalListener.h"
#include "source/game/GameState.h"

#include <array>
#include <cstddef>
#include <memory>

namespace Kelvane::Engine {
class Node;
}
namespace Kelvane::UIFramework {
class CeremonySequence;
}

namespace Kelvane::Fizzgrove {

// The level's intro on a live board: the board scrolls into view, the level's
// panel plays, the start tutorials run, then play begins. Phases 0 to 8 in
// order; the launcher holds lock bit 1 until the intro ends. While entered it
// keeps the Game, for the information panel's finished reports. The board may
// scroll from the end of phase 0 on; the intro's scroll is fast and slows down
// over its last rows.
class FlashPlayerNodeMysteryBox;

class GameStartedState : public GameState, public Crosslane_Legacy::SignalListener {
public:
    GameStartedState();
    ~GameStartedState() override;

    static constexpr uint32_t kLauncherLock = 1;
    // Panel 0 ends the chain; 31 names no panel.
    static constexpr int32_t kNoPanel = 0;
    static constexpr int32_t kEndlessPanel = 30;
    static constexpr int32_t kNoBirdPanel = 31;
    // Level time after which a panel that never reported its end counts as ended.
    static constexpr uint32_t kMaxPanelWaitMs = 10000;

    void OnEnter(Game* _game) override;
    void Update(Game* _game, uint32_t _dtMs) override;
    void OnExit(Game* _game) override;
    int32_t GetId() const override { return 0; }

    // The level's own panel: by objective, or the endless or guest bird's panel.
    static int32_t LevelPanelFor(int32_t _objective, bool _endless, bool _guestBird, int32_t _birdId);
    // The panel shown after _closed (0: none left) for a level whose panel is _levelPanel.
    static int32_t NextPanel(int32_t _closed, int32_t _levelPanel);
    // The information panel finished the announcement _closed.
    void OnPanelClosed(Game* _game, int32_t _closed);
    // The panel sound of an intro card, or -1.
    static int32_t PanelSound(int32_t _panel);
    // The intro's speed share for _rowsLeft rows still to scroll: 0 to 1 (0.6 on endless levels).
    static float IntroScrollProgress(int32_t _rowsLeft, bool _endless);
    // The board started scrolling a row during the intro: the scroll slows as the rows run out.
    void OnIntroScrollStarted(Game* _game);

    int32_t GetPhase() const { return m_phase; }
    int32_t GetCurrentPanel() const { return m_currentPanel; }
    int32_t GetLevelPanel() const { return m_levelPanel; }
    // The gift's intro animation, or the box, on show; null when none is.
    Engine::Node* GetIntroNode() const { return m_introNode.Get(); }
    FlashPlayerNodeMysteryBox* GetBox() const { return m_box.Get(); }

    // Which of boosts 1 to 4 the player chose for this level.
    void SetChosenBoosts(const std::array<bool, 4>& _chosen) { m_chosenBoosts = _chosen; }
    bool IsBoostChosen(int32_t _boost) const { return m_chosenBoosts[std::size_t(_boost - 1)]; }

private:
    void SetPhase(Game* _game, int32_t _phase);
    void ShowPanel(Game* _game, int32_t _id);
    void OnPanelFinished(int32_t _closed) { OnPanelClosed(m_game, _closed); }
    void DisconnectPanel();
    // Phases 4 to 7 of the power-ups brought in (GameStartedStatePowerUps.cpp).
    void EnterIntroAnimation(Game* _game);
    // False when there is no box to show.
    bool EnterMysteryBox(Game* _game);
    bool EnterWinStreakBox(Game* _game);
    void ShowBox(Game* _game, FlashPlayerNodeMysteryBox* _box);
    // True once the box has played and its icons have reached their targets.
    bool UpdateBox(Game* _game, uint32_t _dtMs, bool _winStreak);
    void RemoveIntroNode();
    static void ApplyQueuedPowerUps(Game* _game);
    static Engine::Vec2 LauncherPoint(Game* _game);
    static Engine::Vec2 RewardTarget(Game* _game, uint32_t _icon);

    Game* m_game = nullptr;

    int32_t m_phase = 8;
    int32_t m_currentPanel = kNoPanel;
    int32_t m_levelPanel = kNoPanel;
    uint32_t m_introWaitMs = 0;
    uint32_t m_panelWaitMs = 0;
    int32_t m_rowsToScroll = 0;
    bool m_firstPanelPending = false;
    bool m_boardReady = false;
    bool m_panelsDone = false;
    bool m_disconnectPending = false;
    std::array<bool, 4> m_chosenBoosts{};
    std::unique_ptr<UIFramework::CeremonySequence> m_sequence;
    Engine::SharedPtr<Engine::Node> m_introNode;
    Engine::SharedPtr<FlashPlayerNodeMysteryBox> m_box;
    uint32_t m_boxWaitMs = 0;
    bool m_boxFlown = false;
};

} // namespace Kelvane::Fizzgrove

#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "engine/Signals/SignalListener.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/game/Characters/AnimationGroupManager.h"
#include "source/common/PositionTemplate.h"

#include <cstdint>
#include <memory>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

class BoardGeometry;
class HoveringBlocker;
class PegPathFollower;

// Draws one hovering blocker: an idle animation by the damage taken, the hit
// and destruction animations, nothing while its row is off screen, and the
// swoop to a new cell while the board's pack animation drives the move's
// progress. The path runs relative to the from cell, so a board scrolling
// during the move carries the blocker along. Listens to its blocker, which
// must outlive it.
class HoveringBlockerView : public Crosslane_Legacy::SignalListener {
public:
    using Cell = PositionTemplate<short>;

    enum eGroup : int32_t { kIdle = 0, kOneHit = 1, kTwoHits = 2, kDestroyed = 3, kFlying = 4 };

    HoveringBlockerView(HoveringBlocker* _blocker, const BoardGeometry* _gridMath, Engine::Node* _parent);
    virtual ~HoveringBlockerView();
    HoveringBlockerView(const HoveringBlockerView&) = delete;
    HoveringBlockerView& operator=(const HoveringBlockerView&) = delete;

    virtual void Update(float _dtMs);
    void PlaceAtCell();
    void PlayIdle();

    // The pack animation's side of a move.
    void StartMove(Cell _from, Cell _to);
    // Ignored unless a move is under way.
    void SetMoveProgress(Cell _from, Cell _to, float _progress);
    void PlayMoveAnimation();
    void EndMove();

    bool IsFinished() const { return m_finished; }
    void SetScale(float _scale);

    Engine::Node* GetNode() const { return m_node.Get(); }
    int32_t GetCurrentGroup() const;
    bool IsShown() const { return m_shown; }
    bool IsDying() const { return m_dying; }
    bool IsPathActive() const { return m_pathActive; }
    float GetMoveProgress() const { return m_progress; }

private:
    void OnAliveChanged(bool _alive);
    void OnMoved(Cell _cell);
    void OnHit(Cell _cell, int32_t _hits);
    void OnDestroyed(Cell _cell);
    void OnScrolled(int32_t _offset);
    void OnScrolledIn(int32_t _offset);
    void OnScrolledOut(int32_t _offset);
    void BuildPath(float _progress);
    void ConnectSignals(bool _connect);

    HoveringBlocker* m_blocker;
    const BoardGeometry* m_gridMath;
    Engine::SharedPtr<Engine::Node> m_parent;
    Engine::SharedPtr<Engine::Node> m_node;
    std::unique_ptr<AnimationGroupManager<Engine::FlashPlayerNode>> m_animations;
    float m_progress = 0.0f;
    int32_t m_hits = 0;
    bool m_pathActive = false;
    bool m_dying = false;
    bool m_shown = false;
    bool m_finished = false;
    Cell m_cell;
    Cell m_fromCell;
    Cell m_toCell;
    std::unique_ptr<PegPathFollower> m_path;
    Engine::Vec2 m_lastFrom{0.0f, 0.0f};
};

class MovingRockView : public HoveringBlockerView {
public:
    using HoveringBlockerView::HoveringBlockerView;
};

class JellyView : public HoveringBlockerView {
public:
    using HoveringBlockerView::HoveringBlockerView;
};

} // namespace Kelvane::Fizzgrove

/*
 * Turns one blocker's signals and the calls that drive its move into stored state, and applies
 * that state to a scene node in Update. The signal handlers record the cell, the hits and whether
 * to show, and start animations as they arrive. A move runs from StartMove through SetMoveProgress
 * to EndMove; while it lasts, Update takes the position from the path instead of from the stored
 * cell. Destruction sets a dying flag that keeps the node drawn, and EndMove turns that flag into
 * the finished state.
 */
#include "source/game/actors/HoveringBlockerView.h"

#include "engine/Drawers/TextureDrawer.h"
#include "engine/Scenegraph/Node.h"
#include "source/game/base/BoardGeometry.h"
#include "source/game/actors/HoveringBlocker.h"
#include "source/game/actors/pegdragons/PegPathFollower.h"

#include <type_traits>

namespace Kelvane::Fizzgrove {

using Engine::Vec2;

namespace {

// Rocks and jellies share their art, in group order.
constexpr uint32_t kGroupAssets[] = {0x6EAA3A2A, 0x504BDA9F, 0x504BDAA0, 0x9D41189A, 0x2E3A2A27};
constexpr float kPathSpeed = 1.0f;
constexpr float kPathBend = 1000.0f;

// Picks the looping look for the damage so far: 0 hits or fewer give kIdle, 1 gives kOneHit, and 2
// or more stay at kTwoHits.
int32_t DamageGroup(int32_t _hits)
{
    return _hits <= 0 ? HoveringBlockerView::kIdle
                      : (_hits == 1 ? HoveringBlockerView::kOneHit : HoveringBlockerView::kTwoHits);
}

} // namespace

HoveringBlockerView::HoveringBlockerView(HoveringBlocker* _blocker, const BoardGeometry* _gridMath,
                                         Engine::Node* _parent)
    : m_blocker(_blocker), m_gridMath(_gridMath), m_parent(_parent), m_node(new Engine::Node())
{
    ConnectSignals(true);
    m_node->SetScale(Engine::TextureDrawer::GetUIScale());
    m_node->SetPosition(Vec2(0.0f, 0.0f));
    m_parent->AddChild(m_node.Get());
    m_animations = std::make_unique<AnimationGroupManager<Engine::FlashPlayerNode>>(
        m_node.Get(), AnimationGroupManager<Engine::FlashPlayerNode>::kTimeline, "", 1.0f);
    // The array index is the group number, so the assets must stay in the order of eGroup.
    for (int32_t group = 0; group < int32_t(std::size(kGroupAssets)); ++group)
        m_animations->GetImplementation()->AddAnimation(group, kGroupAssets[group], -1);
}

HoveringBlockerView::~HoveringBlockerView()
{
    // The handlers are bound to this object, so they have to be disconnected while both the view
    // and its blocker still exist.
    ConnectSignals(false);
    m_animations.reset();
    m_node->RemoveFromParent();
}

void HoveringBlockerView::ConnectSignals(bool _connect)
{
    // Generic because the signals carry different arguments: each delegate type comes from the
    // signal itself. Connecting and disconnecting share one list, so a signal added below is also
    // released in the destructor.
    auto link = [this, _connect](auto& _signal, auto _handler) {
        const typename std::remove_reference_t<decltype(_signal)>::DelegateType delegate(this, _handler);
        if (_connect)
            _signal.Connect(delegate);
        else
            _signal.Disconnect(delegate);
    };
    link(m_blocker->GetAliveChangedSignal(), &HoveringBlockerView::OnAliveChanged);
    link(m_blocker->GetMovedSignal(), &HoveringBlockerView::OnMoved);
    link(m_blocker->GetHitSignal(), &HoveringBlockerView::OnHit);
    link(m_blocker->GetDestroyedSignal(), &HoveringBlockerView::OnDestroyed);
    link(m_blocker->GetScrolledSignal(), &HoveringBlockerView::OnScrolled);
    link(m_blocker->GetScrolledInSignal(), &HoveringBlockerView::OnScrolledIn);
    link(m_blocker->GetScrolledOutSignal(), &HoveringBlockerView::OnScrolledOut);
}

int32_t HoveringBlockerView::GetCurrentGroup() const
{
    return m_animations->GetImplementation()->GetCurrentGroup();
}

void HoveringBlockerView::OnAliveChanged(bool _alive)
{
    m_shown = _alive;
}

// Only the cell is stored. Update ignores it while a path is active, so the blocker may already
// count as being in its new cell while the view is still flying there.
void HoveringBlockerView::OnMoved(Cell _cell)
{
    m_cell = _cell;
}

void HoveringBlockerView::OnHit(Cell _cell, int32_t _hits)
{
    m_hits = _hits;
    m_cell = _cell;
    m_node->SetPosition(m_gridMath->ModelCellToWorld(_cell));
    // The same groups serve as hit reaction and damaged idle: played once here, looped by
    // PlayIdle.
    m_animations->PlayGroup(_hits > 1 ? kTwoHits : kOneHit, Engine::kFlashOnce, 1);
}

void HoveringBlockerView::OnDestroyed(Cell _cell)
{
    m_cell = _cell;
    m_node->SetPosition(m_gridMath->ModelCellToWorld(_cell));
    m_animations->PlayGroup(kDestroyed, Engine::kFlashOnce, 1);
    // From here Update goes on drawing even if m_shown turns false, so the end stays visible until
    // EndMove.
    m_dying = true;
}

void HoveringBlockerView::OnScrolled(int32_t /*_offset*/) {}

void HoveringBlockerView::OnScrolledIn(int32_t /*_offset*/)
{
    // OnScrolledOut stopped the animation, so it has to be started again; m_hits was kept, so a
    // damaged blocker comes back looking damaged.
    PlayIdle();
    m_shown = true;
}

void HoveringBlockerView::OnScrolledOut(int32_t /*_offset*/)
{
    m_animations->GetImplementation()->StopCurrentAnimation();
    m_shown = false;
}

void HoveringBlockerView::PlaceAtCell()
{
    m_node->SetPosition(m_blocker->GetCellPosition(m_cell));
}

void HoveringBlockerView::PlayIdle()
{
    m_animations->PlayGroup(DamageGroup(m_hits), Engine::kFlashLoop, 1);
}

void HoveringBlockerView::StartMove(Cell _from, Cell _to)
{
    m_pathActive = true;
    m_progress = 0.0f;
    m_fromCell = _from;
    m_toCell = _to;
    BuildPath(0.0f);
}

void HoveringBlockerView::SetMoveProgress(Cell _from, Cell _to, float _progress)
{
    if (!m_pathActive)
        return;
    m_fromCell = _from;
    m_toCell = _to;
    m_progress = _progress;
}

void HoveringBlockerView::PlayMoveAnimation()
{
    m_animations->PlayGroup(kFlying, Engine::kFlashLoopForever, 1);
}

// Leaves the path state before the dying check, so the next Update places the node by m_cell
// again. For a dying view the idle animation just started is stopped at once and the view reports
// finished.
void HoveringBlockerView::EndMove()
{
    PlayIdle();
    m_pathActive = false;
    m_path.reset();
    if (m_dying) {
        m_dying = false;
        m_finished = true;
        m_animations->GetImplementation()->StopCurrentAnimation();
        m_shown = false;
    }
}

// The factor applies to the UI scale, not to the current scale, so repeated calls don't add up and
// 1.0 restores the constructor's size.
void HoveringBlockerView::SetScale(float _scale)
{
    m_node->SetScale(Engine::TextureDrawer::GetUIScale() * _scale);
}

// The path starts at the origin and ends at the difference between the cells. For cells at (100,
// 200) and (160, 200) it runs to (60, 0), and Update adds the from position.
void HoveringBlockerView::BuildPath(float _progress)
{
    const Vec2 from = m_blocker->GetCellPosition(m_fromCell);
    const Vec2 to = m_blocker->GetCellPosition(m_toCell);
    m_lastFrom = from;
    m_path = std::make_unique<PegPathFollower>(true, Vec2(0.0f, 0.0f), to - from, kPathSpeed, kPathBend);
    m_path->SetProgress(_progress);
}

void HoveringBlockerView::Update(float /*_dtMs*/)
{
    if (!m_shown && !m_dying) {
        m_node->SetVisible(false);
        return;
    }
    // m_path exists exactly while m_pathActive is set, since StartMove builds it and EndMove drops
    // it, so it needs no null check here.
    if (m_pathActive) {
        const Vec2 from = m_blocker->GetCellPosition(m_fromCell);
        m_path->SetProgress(m_progress);
        m_node->SetPosition(from + m_path->GetPosition());
        // The board scrolled under the move: the same progress between the cells' new places.
        if (from != m_lastFrom)
            BuildPath(m_progress);
        return;
    }
    PlaceAtCell();
    m_node->SetVisible(true);
}

} // namespace Kelvane::Fizzgrove

/*
 * Builds a small playable level for actor tests: physics, walls, a board of pooled bubbles,
 * falling bubbles and shots. LevelRig ties the parts together and Step advances them. Collisions
 * come back through the callback objects, where ShotGame decides what becomes of a shot and
 * FallingRecorder logs bucket hits and keeps score. Both leave their counts and lists open for
 * tests to read.
 */
#include "source/game/actors/tests/LevelActorsRig.h"

#include "platform/audio/tests/WaveOutput.h"
#include "source/game/actors/ActorBucket.h"

#include <cmath>

namespace Kelvane::Fizzgrove::Testing {

using Engine::Vec2;

namespace {

// The board area's top edge; the ceiling stops shots there.
constexpr float kBoardTop = 50.0f;
// Pop-ups rise from above the bucket by slot.
constexpr float kPopupRise[3] = {170.0f, 160.0f, 150.0f};

} // namespace

TestBoard::TestBoard(GameSimulationLayer* _layer) : pool(_layer, false), geometry(58, false, Vec2(-57.0f, kBoardTop))
{
}

TestBoard::~TestBoard()
{
    for (const auto& [cell, bubble] : m_bubbles)
        pool.Release(bubble);
}

// Expects an empty cell, since the map holds one bubble per cell. The type is set before
// UpdateShape because the collider's shape depends on it.
ActorPackBubble* TestBoard::Place(Cell _cell, const BubbleType& _type)
{
    ActorPackBubble* bubble = pool.Acquire(int32_t(_cell.Pack()));
    bubble->SetType(_type);
    bubble->UpdateShape();
    bubble->SetPhysicsOn(true);
    bubble->SetPosition(geometry.GridToWorldUnrotated(_cell), true);
    m_bubbles[_cell.Pack()] = bubble;
    return bubble;
}

// Does nothing for an empty cell. The pool may hand the bubble out again afterwards, so pointers
// to it should not be kept.
void TestBoard::Remove(Cell _cell)
{
    const auto found = m_bubbles.find(_cell.Pack());
    if (found == m_bubbles.end())
        return;
    found->second->ReturnToPool();
    pool.Release(found->second);
    m_bubbles.erase(found);
}

bool TestBoard::IsValidCell(Cell _cell) const
{
    return _cell.x >= 0 && _cell.x < kWidth && _cell.y >= 0 && _cell.y < kHeight;
}

// Null means off the board. An empty cell gets an object made on first request and kept, so asking
// again returns the same pointer.
PuzzleBoardBubble* TestBoard::GetBubbleAt(Cell _cell) const
{
    if (!IsValidCell(_cell))
        return nullptr;
    const auto present = m_bubbles.find(_cell.Pack());
    if (present != m_bubbles.end())
        return present->second;
    std::unique_ptr<PuzzleBoardBubble>& empty = m_empty[_cell.Pack()];
    if (!empty)
        empty = std::make_unique<PuzzleBoardBubble>(geometry.GridToWorldUnrotated(_cell), _cell);
    return empty.get();
}

void TestBoard::OnFallingBubbleRemoved(const BubbleType& _type, ActorBucket* _lastBucket)
{
    removed.push_back({_type, _lastBucket});
}

// Every hit is logged, but kind 50 and buckets worth 0 points neither score nor show a pop-up. The
// slot indexes kPopupRise and so must be 0 to 2. The popups list owns the animation, and the
// bucket gets a plain pointer.
void FallingRecorder::OnHitBucket(ActorFallingBubble* _bubble, ActorBucket* _bucket)
{
    hits.push_back(_bucket);
    const int32_t points = _bucket->GetModel()->GetPointValue();
    if (_bubble->GetType().kind == 50 || points == 0)
        return;
    score += points;
    if (_bucket->AddToScorePopup(points) || popupLayer == nullptr)
        return;
    const int32_t slot = _bucket->GetModel()->GetSlot();
    const Vec2 at = _bucket->GetModel()->GetPosition() - Vec2(0.0f, kPopupRise[slot]);
    popups.push_back(std::make_unique<ScoreAnimation>(points, at, 0.0f, popupLayer, nullptr, ScoreAnimation::Cell(0, 0), 30.0f,
                                                      30.0f, false));
    _bucket->AttachScorePopup(popups.back().get());
}

void ShotGame::OnShotDone(ActorShot* _shot)
{
    ++done;
    if (finishWhenDone)
        _shot->Finish();
}

bool ShotGame::IsCellFreeAt(const Vec2& _pixels)
{
    return !board->IsCellOccupied(board->WorldToGrid(_pixels));
}

void ShotGame::OnShotLanded(ActorShot* _shot, IActor*, bool _attach)
{
    ++landed;
    lastAttach = _attach;
    _shot->Finish();
}

// An ordinary shot ends at its first bubble. A power shot counts each cell once and ends when it
// passes its limit: at the ninth cell for kind 6, at the fifth for the others.
bool ShotGame::OnShotHitBubble(ActorShot* _shot, ActorPackBubble* _bubble, const b2Vec2*, const b2Vec2*)
{
    bubbleHits.push_back(_bubble);
    if (!BubbleBase::IsPowerShotKind(_shot->GetBubble().kind)) {
        _shot->Finish();
        return _bubble->GetType().kind != 8;
    }
    const int32_t cell = int32_t(_bubble->m_cell.Pack());
    for (int32_t i = 0; i < _shot->GetHitCellCount(); ++i) {
        if (_shot->GetHitCells()[i] == cell)
            return true;
    }
    _shot->AddHitCell(cell);
    const int32_t limit = _shot->GetBubble().kind == 6 ? 8 : 4;
    if (_shot->GetHitCellCount() > limit)
        _shot->Finish();
    return true;
}

bool ShotGame::FindFreeCellOnSegment(const Vec2& _from, const Vec2& _to, int32_t* _cell)
{
    // The cells the segment crosses, from its start, a pixel at a time.
    const Vec2 delta = _to - _from;
    // At least one step, so a segment of no length does not divide by zero. Both ends are tested,
    // and _cell is left alone when nothing is free.
    const int32_t steps = std::max(1, int32_t(delta.Length()));
    for (int32_t i = 0; i <= steps; ++i) {
        const Cell cell = board->WorldToGrid(_from + delta * (float(i) / float(steps)));
        if (board->IsValidCell(cell) && !board->IsCellOccupied(cell)) {
            *_cell = int32_t(cell.Pack());
            return true;
        }
    }
    return false;
}

// The walls, board, game and spawner take addresses of members declared before them, so the
// declaration order in the struct matters.
LevelRig::LevelRig(bool _spin)
    : scene(new Engine::Node())
    , layer(_spin, nullptr)
    , walls(layer.GetPhysicsWorld(), kPhysicsScreenSize, kBoardTop)
    , board(&layer)
    , game(&board)
    , spawner(&board, &falling, &layer, scene.Get(), scene.Get())
{
    // Sounds go to a wave file rather than a device this machine may lack.
    AudioKit::Tests::UseWaveOutput();
    game.spin = _spin;
    falling.popupLayer = scene.Get();
}

LevelRig::~LevelRig()
{
    actors.Clear();
    fallingBubbles.Clear();
}

// Physics moves first, so the actors work from this frame's positions. Pop-ups come last, and one
// made earlier in the step is updated too.
void LevelRig::Step(uint32_t _ms)
{
    Content::Testing::StepFrame(_ms, *scene);
    layer.Update(_ms);
    actors.Update(float(_ms));
    fallingBubbles.Update(float(_ms));
    for (const std::unique_ptr<ScoreAnimation>& popup : falling.popups)
        popup->Update(float(_ms));
}

// Adding the bubble to fallingBubbles is what makes Step update it.
ActorFallingBubble* LevelRig::Drop(const Vec2& _position, const BubbleType& _type, const Vec2& _impulseSource)
{
    FallingBubbleSpawnInfo info;
    info.type = _type;
    ActorFallingBubble* bubble =
        spawner.SpawnDropped(_position, _impulseSource, info, 0, Vec2(0.0f, 0.0f), 0.0f, 0.0f);
    fallingBubbles.Add(bubble);
    return bubble;
}

} // namespace Kelvane::Fizzgrove::Testing

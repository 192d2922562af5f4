/*
 * Answers questions about the falling bubbles by walking the entity list, except for those about
 * cells, which use a map from cell to bubbles. Update and Clear mark that map stale, and the next
 * cell question rebuilds it.
 */
#include "source/game/actors/FallingBubbleActorsManager.h"

#include "engine/Core/Random.h"
#include "source/game/base/BubbleGraphicsNode.h"

#include <cmath>

namespace Kelvane::Fizzgrove {

namespace {

// Bubbles above this screen y take no part in random animations.
constexpr float kAnimationTopY = 50.0f;

} // namespace

bool FallingBubbleActorsManager::Update(float _dtMs)
{
    // The base update moves bubbles and deletes disposed ones, so the cells and raw pointers
    // indexed before it no longer hold.
    m_cellIndexDirty = true;
    return EntityManager::Update(_dtMs);
}

void FallingBubbleActorsManager::Clear()
{
    for (ActorFallingBubble* bubble : GetEntities())
        bubble->DisposeSilently();
    m_cellIndex.clear();
    m_cellIndexDirty = true;
    // Deletes each listed bubble once and empties the pending list, so a bubble queued there by
    // its disposal is not deleted again.
    EntityManager::Clear();
}

bool FallingBubbleActorsManager::IsAnyBombArmed()
{
    for (const ActorFallingBubble* bubble : GetEntities()) {
        if (bubble->IsBombArmed())
            return true;
    }
    return false;
}

bool FallingBubbleActorsManager::IsAnyFasterThan(float _speed)
{
    for (ActorFallingBubble* bubble : GetEntities()) {
        // Only vertical speed counts, in either direction: a y velocity of -3 satisfies a _speed
        // of 3.
        if (std::fabs(bubble->GetSimulation()->GetBody()->GetLinearVelocity().y) >= _speed)
            return true;
    }
    return false;
}

void FallingBubbleActorsManager::IgnoreCollisionsBetweenBubbles()
{
    for (ActorFallingBubble* bubble : GetEntities())
        bubble->IgnoreFallingBubbles();
}

ActorFallingBubble* FallingBubbleActorsManager::PlayAnimationOnRandomBubble(int32_t _animation)
{
    std::vector<ActorFallingBubble*> eligible;
    for (ActorFallingBubble* bubble : GetEntities()) {
        if (bubble->HasPigAnimationGroup(_animation) && bubble->GetPosition().y > kAnimationTopY)
            eligible.push_back(bubble);
    }
    // Nothing to choose from, and the index below needs at least one entry.
    if (eligible.empty())
        return nullptr;
    ActorFallingBubble* chosen = eligible[size_t(Engine::RandomRange(0, int32_t(eligible.size())))];
    chosen->GetFallingView()->GetGraphic()->PlaySpecialAnimation(_animation);
    return chosen;
}

bool FallingBubbleActorsManager::HasBubbleAt(IFallingBubbleBoard::Cell _cell)
{
    if (m_cellIndexDirty)
        RebuildCellIndex();
    // A lookup with [] would add an empty entry for the cell, and HasBubbleAt would then report a
    // bubble there.
    return m_cellIndex.contains(_cell);
}

bool FallingBubbleActorsManager::CollectAt(IFallingBubbleBoard::Cell _cell, std::vector<ActorFallingBubble*>& _list)
{
    if (m_cellIndexDirty)
        RebuildCellIndex();
    const auto found = m_cellIndex.find(_cell);
    if (found == m_cellIndex.end())
        return false;
    _list.insert(_list.end(), found->second.begin(), found->second.end());
    return true;
}

void FallingBubbleActorsManager::RebuildCellIndex()
{
    m_cellIndex.clear();
    // Walking the entities in order keeps each cell's list in manager order, which CollectAt
    // promises. Several bubbles may share a cell.
    for (ActorFallingBubble* bubble : GetEntities())
        m_cellIndex[bubble->GetCell()].push_back(bubble);
    m_cellIndexDirty = false;
}

} // namespace Kelvane::Fizzgrove

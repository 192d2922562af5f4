// Dropping the bubbles that no longer hang from the board, and taking bubbles
// off the board.
#include "source/game/BubblePopInfo.h"
#include "source/game/IPuzzleBoardModelCB.h"
#include "source/game/PackEventManager.h"
#include "source/game/PuzzleBoardForecaster.h"
#include "source/game/PuzzleBoardModel.h"
#include "source/game/PuzzleHexGrid.h"
#include "source/game/base/ActorPackBubble.h"
#include "source/game/actors/PackBubblePool.h"

namespace Kelvane::Fizzgrove {

namespace {

// Cleared cells keep their effects this long, and 50 ms more per bubble released before them.
constexpr uint32_t kClearDelay = 1000;
constexpr uint32_t kClearStagger = 50;
// A bubble that falls without a fall-away point starts this far below its cell.
constexpr float kDropStart = 10.0f;

} // namespace

// Splits the placed bubbles into connected groups by crawling from one unvisited bubble at a time,
// gives each group its own stamp and has DropMarked release the groups that hang from nothing.
// Stamps must keep rising between calls: with m_dropStamp at 10, two groups get 11 and 12 and 13
// is stored, so on the next call both old stamps lie below the base and count as unvisited.
void PuzzleBoardModel::DropFloatingBubbles(const Engine::Vec2& _position)
{
    const uint32_t base = m_dropStamp;
    uint32_t stamp = base + 1;
    const int16_t top = GetFirstLiveRow();
    int32_t remaining = 0;
    for (const auto& [cell, entry] : m_grid->GetEntries()) {
        if (IsPlaced(entry.value) && cell.y >= top)
            ++remaining;
    }
    int32_t dropped = 0;
    while (remaining != 0) {
        ActorPackBubble* seed = nullptr;
        for (const auto& [cell, entry] : m_grid->GetEntries()) {
            // The search restarts for each group because DropMarked may have erased entries since
            // the last one. A stamp of base or above was set during this call.
            if (IsPlaced(entry.value) && cell.y >= top && entry.value->m_stamp < base) {
                seed = entry.value;
                break;
            }
        }
        // Running out of unvisited bubbles ends the loop even if the crawl counts never bring
        // remaining to exactly zero.
        if (seed == nullptr)
            break;
        bool floating;
        if (m_levelKind == kLevelKindBoss) {
            m_rotatedConnectionCrawler->m_stamp = stamp;
            m_grid->Crawl(seed->m_cell, m_rotatedConnectionCrawler.get(), top, nullptr);
            remaining -= m_rotatedConnectionCrawler->m_count;
            floating = !m_rotatedConnectionCrawler->m_anchored;
        } else {
            m_connectedCrawler->m_stamp = stamp;
            m_grid->Crawl(seed->m_cell, m_connectedCrawler.get(), top, nullptr);
            remaining -= m_connectedCrawler->m_count;
            // Rows grow downward, so with top at 4 a group whose highest row is 4 stays, while one
            // that starts in row 5 falls.
            floating = m_connectedCrawler->m_minRow > top;
        }
        if (floating)
            dropped += DropMarked(stamp, _position, false);
        ++stamp;
    }
    m_dropStamp = stamp;
    if (dropped > 0)
        m_listener->OnBubblesDropped(dropped, _position);
}

// Works in two passes: the first releases bubbles and collects them, the second takes them out of
// the grid, so that no entry is erased while the entries are being iterated. With _dropAll the
// stamp is ignored.
int32_t PuzzleBoardModel::DropMarked(uint32_t _stamp, const Engine::Vec2& _position, bool _dropAll)
{
    const int16_t top = GetFirstLiveRow();
    const bool noPosition = _position.x == 0.0f && _position.y == 0.0f;
    int32_t released = 0;
    std::vector<ActorPackBubble*> leaving;
    for (const auto& [cell, entry] : m_grid->GetEntries()) {
        ActorPackBubble* bubble = entry.value;
        if (bubble == nullptr)
            continue;
        // Bubbles already off the board are only cleaned up, whatever their row or stamp. They are
        // not released again and do not count in the result.
        if (!bubble->IsOnBoard()) {
            leaving.push_back(bubble);
            continue;
        }
        if (cell.y < top || (bubble->m_stamp != _stamp && !_dropAll))
            continue;
        bubble->SetOnBoard(false);
        // The delay uses the count before this bubble: the third one released gets 2 * 50 + 1000 =
        // 1100 ms. A refused bubble does not raise the count.
        m_listener->OnCellCleared(cell, uint32_t(released) * kClearStagger + kClearDelay);
        m_listener->StopPulse(cell);
        Engine::Vec2 start = _position;
        if (_dropAll && noPosition)
            start = m_listener->GetCellPosition(cell, true) + Engine::Vec2(0.0f, kDropStart);
        if (ReleaseBubble(cell, start, bubble->GetType(), bubble->m_level, bubble->m_maxLevel)) {
            leaving.push_back(bubble);
            ++released;
        } else {
            // ReleaseBubble refused, so the bubble keeps its cell and must be on the board again.
            bubble->SetOnBoard(true);
        }
    }
    for (ActorPackBubble* bubble : leaving) {
        // A linked group taken off earlier in the list took this bubble with it.
        if (m_grid->Get(bubble->m_cell) != bubble)
            continue;
        // A linked child matches neither branch, because it leaves together with its parent.
        if (bubble->m_linkType == PuzzleBoardBubble::kSingle)
            RemoveBubble(bubble);
        else if (bubble->m_linkType == PuzzleBoardBubble::kLinkParent)
            RemoveLinkedGroup(bubble->m_cell);
    }
    return released;
}

int32_t PuzzleBoardModel::DropAll(const Engine::Vec2& _position)
{
    return DropMarked(0, _position, true);
}

// Returns false when the bubble must stay in its cell for now: a linked child, one that activates
// instead of falling, or one with an activation still pending. DropMarked then puts it back on the
// board.
bool PuzzleBoardModel::ReleaseBubble(Cell _cell, const Engine::Vec2& _velocity, const BubbleType& _type, float _level,
                                     float _maxLevel)
{
    ActorPackBubble* bubble = m_grid->Get(_cell);
    if (bubble == nullptr || bubble->m_linkType == PuzzleBoardBubble::kLinkChild)
        return false;
    if (PackEventManager::ActivatesWhenDropped(_type.kind)) {
        m_packEventManager->QueueActivate(bubble, false, true, 0);
        return false;
    }
    if (m_packEventManager->HasPendingActivation(bubble))
        return false;
    if (bubble->m_linkType == PuzzleBoardBubble::kLinkParent) {
        // Children of kinds 15 to 18 fall as bubbles of their own, ahead of the parent. In other
        // groups just the parent is released here, and RemoveLinkedGroup empties the children's
        // cells later.
        const bool core = BubbleBase::IsKindRange15To18(_type.kind);
        if (core) {
            m_listener->OnCoreHit(_cell, _type.kind);
            for (const Cell offset : bubble->m_linkOffsets) {
                const Cell childCell = _cell + offset;
                const ActorPackBubble* child = m_grid->Get(childCell);
                if (child != nullptr && child->m_linkType == PuzzleBoardBubble::kLinkChild)
                    ReleaseCell(childCell, _velocity, child->GetType(), child->m_level, child->m_maxLevel);
            }
        }
    }
    ReleaseCell(_cell, _velocity, _type, _level, _maxLevel);
    return true;
}

// The cell must hold a bubble. _type is taken by value so that it survives SetType even when the
// caller passed a reference to this bubble's own type; the listener needs the old type.
void PuzzleBoardModel::ReleaseCell(Cell _cell, const Engine::Vec2& _velocity, BubbleType _type, float _level,
                                   float _maxLevel)
{
    ActorPackBubble* bubble = m_grid->Get(_cell);
    bubble->SetType(BubbleBase::kEmptyType);
    bubble->SetOnBoard(false);
    m_listener->OnBubbleReleased(_cell, _velocity, _type, _level, _maxLevel);
}

void PuzzleBoardModel::RemoveBubble(ActorPackBubble* _bubble)
{
    // The lists are tried in turn rather than picked by type, since ReleaseCell may already have
    // set the type to empty.
    for (const int32_t kind : kListedKinds) {
        if (ListOfKind(kind)->Remove(_bubble))
            break;
    }
    const Cell cell = _bubble->m_cell;
    // Loose bubbles (a level's pigs) still drawn in the cell fall from it rather than vanish with it:
    // a board that has not scrolled since the level began has not released them yet.
    for (const FreeBubbleInfo* loose : _bubble->m_freeBubbles)
        m_listener->SpawnFallingBubbleAt(cell, loose->type, loose->offset, loose->angle);
    // The cell and the loose bubbles are read before this point because the bubble is reset here
    // and then goes back to the pool.
    _bubble->Reset();
    m_grid->Erase(cell);
    _bubble->ReturnToPool();
    m_actorPool->Release(_bubble);
    m_listener->OnBubbleRemoved(_bubble);
    _bubble->SetFresh(false);
}

void PuzzleBoardModel::ClearForecastCellAt(Cell _cell)
{
    // Board rows are shifted into forecast rows: with a row shift of 10, board row -2 is forecast
    // row 8. Cells outside the forecast are ignored.
    const Cell forecast{_cell.x, short(_cell.y + m_forecaster->GetRowShift())};
    if (IsInsideForecast(forecast))
        m_forecaster->ClearCurrentCell(forecast);
}

void PuzzleBoardModel::RemoveLinkedGroup(Cell _cell)
{
    ActorPackBubble* parent = m_grid->Get(_cell);
    if (parent == nullptr || parent->m_linkType != PuzzleBoardBubble::kLinkParent)
        return;
    // Copied so that the loop does not depend on the parent's own list while bubbles are being
    // removed. The parent goes last.
    const Cells offsets = parent->m_linkOffsets;
    const Engine::Vec2 none(0.0f, 0.0f);
    for (const Cell offset : offsets) {
        const Cell childCell = _cell + offset;
        if (ActorPackBubble* child = m_grid->Get(childCell)) {
            ReleaseCell(childCell, none, BubbleBase::kEmptyType, child->m_level, child->m_maxLevel);
            RemoveBubble(child);
        } else if (childCell.y < 0) {
            // A child above row 0 may not be in the grid yet, so its place in the forecast is
            // cleared instead.
            ClearForecastCellAt(childCell);
        }
    }
    ReleaseCell(_cell, none, BubbleBase::kEmptyType, parent->m_level, parent->m_maxLevel);
    RemoveBubble(parent);
}

void PuzzleBoardModel::PopOutOfPlayfield()
{
    // Collected first, since popping can change the grid during iteration. An earlier pop may also
    // take a later bubble off the board, hence the second IsOnBoard check.
    std::vector<ActorPackBubble*> outside;
    for (const auto& [cell, entry] : m_grid->GetEntries()) {
        if (IsPlaced(entry.value) && !m_listener->IsCellOnScreen(cell))
            outside.push_back(entry.value);
    }
    for (ActorPackBubble* bubble : outside) {
        if (!bubble->IsOnBoard())
            continue;
        BubblePopInfo info;
        info.countsStatistics = true;
        PopBubble(bubble, info);
    }
    if (!outside.empty())
        DropFloatingBubbles(m_listener->GetCellPosition({0, 0}, true));
}

} // namespace Kelvane::Fizzgrove

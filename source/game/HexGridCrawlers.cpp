/*
 * Visitors for a walk over the hex board, which gather matching bubbles, count connected ones or
 * inspect the cells around a start cell. OnCrawlStarted resets a crawler's results, then Visit
 * judges each offered cell and returns whether the walk may go on from there. The match crawler
 * also settles its result in OnCrawlFinished, and ResolveMatch later pops what it gathered. The
 * two anchoring crawlers mark bubbles with a stamp so that none is counted twice, while the
 * one-ring crawlers accept just the first cell offered.
 */
#include "source/game/HexGridCrawlers.h"

#include "source/game/BubblePopInfo.h"
#include "source/game/IHexMatchCrawlerCB.h"

#include <algorithm>
#include <cstdlib>

namespace Kelvane::Fizzgrove {

namespace {

using BubbleType = BubbleBase::BubbleType;

constexpr int32_t kAnyKind = -1;
constexpr int32_t kAnyColour = -1;
// Unless the reference is of kind 9, a bubble of this kind matches whatever its colour.
constexpr int32_t kWildKind = 68;

bool IsPlaced(const ActorPackBubble* _bubble)
{
    return _bubble != nullptr && _bubble->IsOnBoard();
}

// For these kinds the match test looks at the crawler's m_matchColour, not at the bubble's own
// colour.
bool TakesMatchColour(int32_t _kind)
{
    return BubbleBase::IsOneOf(_kind, {9, 60, 69});
}

} // namespace

int32_t CellDistance(PositionTemplate<short> _from, PositionTemplate<short> _to)
{
    const int16_t dx = int16_t(_to.x - _from.x);
    const int16_t dy = int16_t(_to.y - _from.y);
    const int16_t s = dy != 0 && (_to.y & 1) == 0 ? 1 : 0;
    const int16_t a = int16_t(dx - (dy >> 1) - s);
    // Offsets of the same sign add up: from (0, 0) to (2, 1), a is 2 and dy is 1, giving 3. With
    // opposite signs a diagonal step reduces both, so the larger one counts: to (-3, 1), a is -3
    // and the result is 3.
    if (a >= 0 && dy >= 0)
        return a + dy;
    if (a < 0 && dy < 0)
        return std::abs(a + dy);
    return std::max(std::abs(int32_t(a)), std::abs(int32_t(dy)));
}

// The match crawler.

HexMatchCrawler::HexMatchCrawler(IHexMatchCrawlerCB* _callback, uint32_t _minimum)
    : m_minimum(_minimum)
    , m_callback(_callback)
{
}

void HexMatchCrawler::OnCrawlStarted()
{
    m_matched = false;
    m_collected.clear();
}

void HexMatchCrawler::OnCrawlFinished()
{
    m_matched = m_collected.size() >= m_minimum;
}

// A refused bubble is neither collected nor walked through, so matching bubbles behind it need
// another way round. The list is not checked for duplicates, so a correct count relies on each
// bubble being offered once.
bool HexMatchCrawler::Visit(PositionTemplate<short> _cell, ActorPackBubble* _bubble, void* _data)
{
    if (!IsPlaced(_bubble) || !IsSameColour(_bubble->GetType(), m_reference))
        return false;
    // A bubble under a hovering blocker never joins a match.
    if (m_callback->IsCellCovered(_cell))
        return false;
    m_collected.push_back(_bubble);
    m_onCollected.Emit(_bubble, _data);
    return true;
}

bool HexMatchCrawler::IsSameColour(const BubbleType& _bubble, const BubbleType& _reference) const
{
    if (_reference.kind == kAnyKind)
        return true;
    // The bubble's own colour plays no part: with a reference of colour 3 and m_matchColour 3, a
    // bubble of kind 60 joins whatever colour it carries.
    if (_reference.kind == 1 && TakesMatchColour(_bubble.kind))
        return _reference.colour == m_matchColour;
    // A reference of kind 9 has its own colour ignored too; ordinary bubbles are compared with
    // m_matchColour instead.
    if (_reference.kind == 9) {
        if (TakesMatchColour(_bubble.kind))
            return true;
        if (BubbleBase::HasMatchColour(_bubble))
            return _bubble.kind == kWildKind || _bubble.colour == m_matchColour;
        return false;
    }
    if (BubbleBase::HasMatchColour(_reference) && BubbleBase::HasMatchColour(_bubble))
        return _reference.colour == kAnyColour || _reference.colour == _bubble.colour || _bubble.kind == kWildKind;
    return _bubble.kind == kWildKind;
}

void HexMatchCrawler::ResolveMatch(PositionTemplate<short> _shotCell, bool _forced, int32_t _bounceCount,
                                   int32_t _style)
{
    // A group that is too small stays in the list when nothing is popped; the next crawl clears
    // it.
    if (m_collected.size() < m_minimum && !_forced)
        return;
    for (ActorPackBubble* bubble : m_collected) {
        // A pop earlier in the list may have taken it already (a linked group pops whole).
        if (!bubble->IsOnBoard())
            continue;
        // Copied before the callbacks run, as they may change the bubble.
        const PositionTemplate<short> cell = bubble->m_cell;
        const int32_t distance = CellDistance(_shotCell, cell);
        m_callback->UnlockNeighbours(cell, distance);
        BubblePopInfo info;
        // The shot's own cell has distance 0 and its neighbours 1, so the delay grows outwards
        // from the shot.
        info.delaySteps = distance;
        info.bounceCount = _bounceCount;
        info.style = _style;
        info.awardsScore = true;
        info.countsStatistics = true;
        m_callback->PopBubble(bubble, info);
    }
    m_collected.clear();
}

// The anchoring crawlers.

void HexConnectedCrawler::OnCrawlStarted()
{
    m_count = 0;
    // -1 means no row yet, and it stays so when the crawl reaches no bubble.
    m_minRow = -1;
}

bool HexConnectedCrawler::Visit(PositionTemplate<short> _cell, ActorPackBubble* _bubble, void* _data)
{
    if (!IsPlaced(_bubble))
        return false;
    // Sent before the stamp check, so listeners hear of a bubble again each time it is offered.
    m_onCollected.Emit(_bubble, _data);
    // m_stamp must be higher than that of earlier crawls, or their bubbles are refused. In a crawl
    // with stamp 7, a bubble stamped 5 is counted and set to 7; offered again, it is turned away.
    if (_bubble->m_stamp >= m_stamp)
        return false;
    _bubble->m_stamp = m_stamp;
    ++m_count;
    if (_cell.y < m_minRow || m_minRow < 0)
        m_minRow = _cell.y;
    return true;
}

HexRotatedConnectionCrawler::HexRotatedConnectionCrawler(PositionTemplate<short> _centre) : m_centre(_centre) {}

void HexRotatedConnectionCrawler::OnCrawlStarted()
{
    m_count = 0;
    m_anchored = false;
}

bool HexRotatedConnectionCrawler::Visit(PositionTemplate<short> _cell, ActorPackBubble* _bubble, void* _data)
{
    if (!IsPlaced(_bubble))
        return false;
    m_onCollected.Emit(_bubble, _data);
    if (_bubble->m_stamp >= m_stamp)
        return false;
    _bubble->m_stamp = m_stamp;
    // Reaching the centre proves the group is anchored. The centre is left out of the count and
    // the walk does not pass through it to the groups on its other sides.
    if (_cell == m_centre) {
        m_anchored = true;
        return false;
    }
    ++m_count;
    return true;
}

// The one-ring crawlers: only the start cell is accepted, so the walk offers
// its six neighbours and stops.

HexNeighbourCrawler::HexNeighbourCrawler(const BubbleType& _filter) : m_filter(_filter) {}

void HexNeighbourCrawler::OnCrawlStarted()
{
    m_found = false;
    m_started = false;
    m_cells.Clear();
}

bool HexNeighbourCrawler::Passes(const BubbleType& _type) const
{
    // A filter of kind 1 also lets through types that act as kind 2; the colour test below still
    // applies to them.
    if (m_filter.kind != kAnyKind && m_filter.kind != _type.kind
        && !(m_filter.kind == 1 && BubbleBase::ActsAsKind2(_type)))
        return false;
    return m_filter.colour == kAnyColour || m_filter.colour == _type.colour;
}

bool HexNeighbourCrawler::Visit(PositionTemplate<short> _cell, ActorPackBubble* _bubble, void* _data)
{
    // The start cell is accepted even if it is empty or fails the filter, otherwise its neighbours
    // would not be offered. It is tested like them, so it can itself set m_found.
    const bool first = !m_started;
    m_started = true;
    if (IsPlaced(_bubble) && Passes(_bubble->GetType())) {
        m_found = true;
        m_onCollected.Emit(_bubble, _data);
        m_cells.Add(_cell);
    }
    return first;
}

HexHoveringBlockerCrawler::HexHoveringBlockerCrawler(IHexMatchCrawlerCB* _callback) : m_callback(_callback) {}

void HexHoveringBlockerCrawler::OnCrawlStarted()
{
    m_found = false;
    m_started = false;
    m_coveredCells.clear();
}

bool HexHoveringBlockerCrawler::Visit(PositionTemplate<short> _cell, ActorPackBubble* _bubble, void* _data)
{
    const bool first = !m_started;
    m_started = true;
    // A covered cell without a placed bubble is not reported.
    if (IsPlaced(_bubble) && m_callback->IsCellCovered(_cell)) {
        m_found = true;
        m_coveredCells.push_back(_cell);
        m_onCollected.Emit(_bubble, _data);
    }
    return first;
}

} // namespace Kelvane::Fizzgrove

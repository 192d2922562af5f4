#pragma once
#include "engine/Collections/Array.h"
#include "source/game/base/IHexGridCrawler.h"
#include "source/game/PuzzleHexGrid.h"
#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Fizzgrove {

class IHexMatchCrawlerCB;

// The board's five crawlers, each answering one kind of "which bubbles are
// connected to this one" during a walk over the board (HexGrid::Crawl). Only
// placed bubbles (on the board) are ever accepted. The board model builds one
// of each and reuses them; after a walk it reads their result fields.
using BoardCrawler = IHexGridCrawler<ActorPackBubble*>;

// The same-colour group around a cell; a group of at least `minimum` matched.
class HexMatchCrawler : public BoardCrawler {
public:
    HexMatchCrawler(IHexMatchCrawlerCB* _callback, uint32_t _minimum);

    void OnCrawlStarted() override;
    void OnCrawlFinished() override;
    bool Visit(PositionTemplate<short> _cell, ActorPackBubble* _bubble, void* _data) override;

    // Whether a bubble joins a match on the reference. Kind 68 joins every match;
    // a locked bubble (kind 1 with flags 0x20000) only one on a reference of kind -1.
    bool IsSameColour(const BubbleBase::BubbleType& _bubble, const BubbleBase::BubbleType& _reference) const;
    // Pops the collected bubbles when at least `minimum` were collected or when
    // forced, each staggered by its distance from the shot cell (locked
    // neighbours open at the same step), and empties the collection; otherwise
    // leaves it as it is.
    void ResolveMatch(PositionTemplate<short> _shotCell, bool _forced, int32_t _bounceCount, int32_t _style);

    BubbleBase::BubbleType m_reference;
    int32_t m_matchColour = 0;
    uint32_t m_minimum;
    bool m_matched = false;
    std::vector<ActorPackBubble*> m_collected;

private:
    IHexMatchCrawlerCB* m_callback;
};

// The group hanging together with a cell on an ordinary board. The caller sets
// a new stamp before each walk; afterwards exactly the group carries it.
class HexConnectedCrawler : public BoardCrawler {
public:
    void OnCrawlStarted() override;
    void OnCrawlFinished() override {}
    bool Visit(PositionTemplate<short> _cell, ActorPackBubble* _bubble, void* _data) override;

    // The top row of the group; -1 before any bubble.
    int32_t m_minRow = -1;
    uint32_t m_stamp = 0;
    int32_t m_count = 0;
};

// The group hanging together with a cell on a board that turns around a
// centre: anchored when it reaches the centre, which it neither counts nor
// walks through.
class HexRotatedConnectionCrawler : public BoardCrawler {
public:
    explicit HexRotatedConnectionCrawler(PositionTemplate<short> _centre);

    void OnCrawlStarted() override;
    void OnCrawlFinished() override {}
    bool Visit(PositionTemplate<short> _cell, ActorPackBubble* _bubble, void* _data) override;

    uint32_t m_stamp = 0;
    int32_t m_count = 0;
    PositionTemplate<short> m_centre;
    bool m_anchored = false;
};

// A cell and its six neighbours: the placed bubbles among them that pass the
// filter (kind -1 and colour -1 pass everything; a kind-1 filter also takes
// the hidden kind-2 bubbles).
class HexNeighbourCrawler : public BoardCrawler {
public:
    explicit HexNeighbourCrawler(const BubbleBase::BubbleType& _filter);

    void OnCrawlStarted() override;
    void OnCrawlFinished() override {}
    bool Visit(PositionTemplate<short> _cell, ActorPackBubble* _bubble, void* _data) override;

    bool m_found = false;
    Engine::Array<PositionTemplate<short>> m_cells;

private:
    bool Passes(const BubbleBase::BubbleType& _type) const;

    bool m_started = false;
    BubbleBase::BubbleType m_filter;
};

// A cell and its six neighbours: those a hovering blocker covers.
class HexHoveringBlockerCrawler : public BoardCrawler {
public:
    explicit HexHoveringBlockerCrawler(IHexMatchCrawlerCB* _callback);

    void OnCrawlStarted() override;
    void OnCrawlFinished() override {}
    bool Visit(PositionTemplate<short> _cell, ActorPackBubble* _bubble, void* _data) override;

    bool m_found = false;
    std::vector<PositionTemplate<short>> m_coveredCells;

private:
    IHexMatchCrawlerCB* m_callback;
    bool m_started = false;
};

// The step distance between two cells, used to stagger delays. The row parity
// is not consulted, so on some boards it is off by one; it only orders effects.
int32_t CellDistance(PositionTemplate<short> _from, PositionTemplate<short> _to);

} // namespace Kelvane::Fizzgrove

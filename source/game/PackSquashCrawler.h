#pragma once
#include "engine/Core/Vector.h"
#include "source/game/PuzzleHexGrid.h"
#include "source/game/base/SquashState.h"

#include <cstdint>
#include <map>

namespace Kelvane::Fizzgrove {

class ActorPackBubble;
class IPackInfoCB;
class PuzzleBoardModel;
class SquidgyPackManager;

// Works out how far each bubble around an impact is pushed: a shot's impulse
// spreads forward from its cell and fades, a squash pushes every cell within a
// radius by the full amount. The pushes of board bubbles are played by the
// squash manager, those of cells holding only falling bubbles go to the board
// (IPackInfoCB). States live in the bubbles; cells without one use a map that
// is emptied after each impulse. The model, board and manager are borrowed.
class PackSquashCrawler {
public:
    using Cell = PositionTemplate<short>;

    // The three axes; 0.86603 is the axes' own rounding of the half root of 3.
    static constexpr float kAxisY = 0.86603f;

    PackSquashCrawler(PuzzleBoardModel* _model, IPackInfoCB* _packInfo, SquidgyPackManager* _squashManager,
                      bool _parity);
    ~PackSquashCrawler();
    PackSquashCrawler(const PackSquashCrawler&) = delete;
    PackSquashCrawler& operator=(const PackSquashCrawler&) = delete;

    // A shot moving along _velocity came to rest in the cell; cells more than
    // four steps on are never reached.
    void OnPackHit(Cell _cell, const Engine::Vec2& _velocity, float _amplitude);
    // Every cell within _radius steps of the cell, not the cell itself, is pushed by _amplitude.
    void OnPackSquash(Cell _cell, int32_t _radius, float _amplitude);

    // The neighbour on side 0-5 (clockwise from the upper right) under the crawler's parity.
    Cell GetSideNeighbour(Cell _cell, int32_t _side) const;

private:
    struct Impulse {
        Cell cell;
        int32_t side;
        int32_t depth;
        float amplitude;
    };

    void PrepareStates();
    SquashState* GetState(Cell _cell);
    // False when the impulse stops here; _weight is 0 for a shielded bubble.
    bool ApplyImpulse(const Impulse& _impulse, uint32_t _maxDepth, float& _weight);
    void Deliver();
    Engine::Vec2 Displacement(const SquashState& _state) const;
    bool IsShielded(Cell _cell) const;

    PuzzleBoardModel* m_model;
    IPackInfoCB* m_packInfo;
    SquidgyPackManager* m_squashManager;
    bool m_parity;
    Engine::Vec2 m_axes[3];
    std::map<Cell, SquashState, PuzzleHexGrid::CellOrder> m_extraStates;
};

} // namespace Kelvane::Fizzgrove

#pragma once

#include "source/game/base/Cannon.h"
#include "source/game/base/ICannonViewCB.h"

namespace Kelvane::Fizzgrove::Testing {

// A board with nothing on it for a launcher and its aim: no cell is taken, no
// neighbour holds, and a shot fired goes nowhere.
class FlatBoard : public ICannonCB, public ICannonViewCB {
public:
    explicit FlatBoard(Engine::Vec2 _origin = Engine::Vec2(0.0f, 0.0f)) : m_origin(_origin) {}

    void OnCannonFired(ShotDescription&) override {}
    bool IsCellOccupiedAt(const Engine::Vec2&) override { return false; }
    void CellAt(const Engine::Vec2&, Cell& _cell) override { _cell = Cell(0, 0); }
    void CellCentre(Cell, Engine::Vec2& _pixel) override { _pixel = Engine::Vec2(0.0f, 0.0f); }
    void SnapToCell(const Engine::Vec2& _pixel, Engine::Vec2& _centre) override { _centre = _pixel; }
    bool HasAttachedNeighbour(Cell) override { return false; }
    bool IsRotatingBoard() override { return false; }
    Engine::Vec2 GetBoardOrigin() override { return m_origin; }
    int32_t GetTopRowIndicator() override { return 0; }
    bool GetAimCell(const Engine::Vec2&, const Engine::Vec2&, Cell&) override { return false; }

private:
    Engine::Vec2 m_origin;
};

} // namespace Kelvane::Fizzgrove::Testing

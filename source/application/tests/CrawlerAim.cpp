#include "source/application/tests/CrawlerAim.h"

#include "source/game/Game.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/PuzzleBoardModel.h"
#include "source/game/base/ActorPackBubble.h"
#include "source/game/base/AimPath.h"
#include "source/game/base/Cannon.h"

#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace Kelvane::Fizzgrove::Testing {

namespace {

// The aims tried, in degrees either side of straight up, and the step between them.
constexpr float kWidestAim = 75.0f;
constexpr float kAimStep = 1.0f;
// As far as a prediction follows a shot, and the walls it may bounce off on the way.
constexpr float kPathLength = 4000.0f;
constexpr int32_t kBounces = 2;
// A fired shot traces with the core of a full-speed shot, whatever the pull.
constexpr float kShotCore = 1.0f;
// Steps back along the last stretch, in pixels, from the point the shot meets to its cell.
constexpr float kBackStep = 6.0f;
constexpr int kBackSteps = 8;
constexpr float kDegrees = 3.14159265f / 180.0f;

using Cell = Game::Cell;

// The cell a shot rests in when its path stops at _hit coming along _along: the first empty
// board cell stepping back from the point it met.
std::optional<Cell> LandingCell(Game& _game, PuzzleBoardModel& _model, const Engine::Vec2& _hit,
                                const Engine::Vec2& _along)
{
    for (int step = 0; step < kBackSteps; ++step) {
        Cell cell;
        _game.CellAt(_hit - _along * (kBackStep * float(step)), cell);
        if (_model.IsInsideBoard(cell) && !_model.HasBubbleAt(cell))
            return cell;
    }
    return std::nullopt;
}

// The bubbles of _colour joined to _cell through bubbles of that colour.
size_t JoinedOfColour(PuzzleBoardModel& _model, Cell _cell, int32_t _colour)
{
    std::set<std::pair<short, short>> seen;
    std::vector<Cell> open{_cell};
    size_t count = 0;
    while (!open.empty()) {
        const Cell at = open.back();
        open.pop_back();
        for (int32_t direction = 1; direction <= 6; ++direction) {
            const ActorPackBubble* next = _model.GetNeighbourBubble(at, direction);
            if (next == nullptr || next->GetType().colour != _colour || !next->IsOnBoard() || next->m_popped)
                continue;
            const Cell cell = next->m_cell;
            if (!seen.insert({cell.x, cell.y}).second)
                continue;
            ++count;
            open.push_back(cell);
        }
    }
    return count;
}

// The bubbles of _colour within two cells of _cell: a shot meant to match nothing keeps clear of
// them, whatever cell beside its predicted one it comes to rest in.
size_t NearOfColour(Game& _game, PuzzleBoardModel& _model, Cell _cell, int32_t _colour)
{
    Engine::Vec2 centre, across;
    _game.CellCentre(_cell, centre);
    _game.CellCentre(Cell(short(_cell.x + 1), _cell.y), across);
    const float reach = 2.2f * centre.Distance(across);
    size_t count = 0;
    for (short row = short(_cell.y - 2); row <= _cell.y + 2; ++row) {
        for (short column = short(_cell.x - 3); column <= _cell.x + 3; ++column) {
            const Cell cell(column, row);
            const ActorPackBubble* bubble = _model.IsInsideBoard(cell) ? _model.GetPackBubbleAt(cell) : nullptr;
            Engine::Vec2 at;
            _game.CellCentre(cell, at);
            if (bubble != nullptr && bubble->GetType().colour == _colour && at.Distance(centre) < reach)
                ++count;
        }
    }
    return count;
}

} // namespace

std::optional<Engine::Vec2> AimedTap(Game& _game, bool _toMatch, std::mt19937& _random, float _minX, float _maxX,
                                     float _minY, float _maxY)
{
    Cannon* launcher = _game.GetCannon();
    PhysicsWorld* world = _game.GetPhysicsWorld();
    if (launcher == nullptr || world == nullptr || _game.GetBoardManager() == nullptr)
        return std::nullopt;
    PuzzleBoardModel& model = _game.GetBoardManager()->GetModel();
    const BubbleBase::BubbleType loaded = launcher->GetLoadedBubble();
    // The point aim measures from the launcher's base in whole pixels.
    const Engine::Vec2 origin(std::trunc(launcher->GetPosition().x), std::trunc(launcher->GetPosition().y));

    struct Aim {
        Engine::Vec2 tap;
        size_t joined;
        short row;
    };
    std::vector<Aim> aims;
    for (float degrees = -kWidestAim; degrees <= kWidestAim; degrees += kAimStep) {
        // The nearest tap along the aim that lies in the box, in whole pixels.
        const Engine::Vec2 direction(std::sin(degrees * kDegrees), -std::cos(degrees * kDegrees));
        const float reach = (origin.y - _maxY) / -direction.y;
        const Engine::Vec2 tap(std::round(origin.x + direction.x * reach), std::round(_maxY));
        if (reach <= 0.0f || tap.x < _minX || tap.x > _maxX || tap.y < _minY)
            continue;
        const Engine::Vec2 aimed = (tap - origin).GetNormalised();
        AimPath path;
        path.Build(*world, _game, origin, aimed, loaded.kind, kPathLength, kBounces, kShotCore);
        if (!path.lastRayHit || path.segments.empty())
            continue;
        const AimSegment& last = path.segments.back();
        const Engine::Vec2 along = (last.end - last.start).GetNormalised();
        const std::optional<Cell> landing = LandingCell(_game, model, last.end, along);
        if (!landing)
            continue;
        aims.push_back({tap, _toMatch ? JoinedOfColour(model, *landing, loaded.colour) : NearOfColour(_game, model, *landing, loaded.colour),
                        landing->y});
    }
    if (aims.empty())
        return std::nullopt;
    // The best by the wanted measure, the highest among equals, then one of those.
    const auto better = [&](const Aim& _a, const Aim& _b) {
        if (_a.joined != _b.joined)
            return _toMatch ? _a.joined > _b.joined : _a.joined < _b.joined;
        return _a.row < _b.row;
    };
    const Aim* best = &aims.front();
    for (const Aim& aim : aims)
        if (better(aim, *best))
            best = &aim;
    std::vector<const Aim*> equals;
    for (const Aim& aim : aims)
        if (!better(*best, aim) && !better(aim, *best))
            equals.push_back(&aim);
    return equals[std::uniform_int_distribution<size_t>(0, equals.size() - 1)(_random)]->tap;
}

} // namespace Kelvane::Fizzgrove::Testing

/*
 * Spreads the push of a shot or a squash from cell to cell and turns it into a displacement for
 * each bubble reached. Both entry points first refresh the row parity and reset the squash states,
 * then add impulses through ApplyImpulse and finish with Deliver. States of board bubbles live in
 * the bubbles themselves, those of cells with only falling bubbles in m_extraStates. A hit fans
 * out forwards and fades, while a squash goes out in rings at full strength.
 */
#include "source/game/PackSquashCrawler.h"

#include "source/game/IPackInfoCB.h"
#include "source/game/PuzzleBoardModel.h"
#include "source/game/SquidgyPackManager.h"
#include "source/game/base/ActorPackBubble.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace Kelvane::Fizzgrove {

namespace {

// A shot's impulse: four steps on at most, losing 30% at each.
constexpr uint32_t kHitDepth = 5;
constexpr float kHitDecay = 0.7f;
// A squash reaches as far as its radius, whatever this says.
constexpr uint32_t kSquashDepth = 10;
// An impulse entering on side d goes on through sides d + 2, d + 3 and d + 4.
constexpr float kForwardWeights[3] = {0.5f, 1.0f, 0.5f};
// A shielded bubble (the third shield) takes and passes on nothing.
constexpr uint64_t kShieldedFlag = 0x10000;

// Column and row steps to the neighbour on each side, in shifted and unshifted rows.
constexpr int16_t kShiftedSides[6][2] = {{1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 0}, {0, -1}};
// Opposite sides are three apart across both tables: side 0 of a shifted row steps (1, -1), and
// side 3 of the unshifted row reached there steps (-1, 1), back to the start.
constexpr int16_t kUnshiftedSides[6][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

} // namespace

// The axes point towards sides 0, 1 and 2; sides 3 to 5 are their opposites. The model and the
// pack info are already called from here, so both must be usable by now.
PackSquashCrawler::PackSquashCrawler(PuzzleBoardModel* _model, IPackInfoCB* _packInfo,
                                     SquidgyPackManager* _squashManager, bool _parity)
    : m_model(_model)
    , m_packInfo(_packInfo)
    , m_squashManager(_squashManager)
    , m_parity(_parity)
    , m_axes{Engine::Vec2(0.5f, -kAxisY), Engine::Vec2(1.0f, 0.0f), Engine::Vec2(0.5f, kAxisY)}
{
    PrepareStates();
}

PackSquashCrawler::~PackSquashCrawler()
{
    m_extraStates.clear();
}

PackSquashCrawler::Cell PackSquashCrawler::GetSideNeighbour(Cell _cell, int32_t _side) const
{
    // Parity swaps which rows are shifted. From cell (4, 3), side 0 leads to (5, 2) with parity
    // false and to (4, 2) with parity true.
    const bool shifted = ((_cell.y & 1) != 0) != m_parity;
    const int16_t* step = shifted ? kShiftedSides[_side] : kUnshiftedSides[_side];
    return Cell(int16_t(_cell.x + step[0]), int16_t(_cell.y + step[1]));
}

// States outlast a crawl because they belong to the bubbles, so without this reset the pushes of
// the last crawl would be added to the next.
void PackSquashCrawler::PrepareStates()
{
    m_extraStates.clear();
    for (const auto& [cell, entry] : m_model->GetGrid().GetEntries()) {
        if (entry.value == nullptr)
            continue;
        SquashState& state = entry.value->GetSquashState();
        state.Reset();
        if (m_packInfo->IsCellOccupied(cell)) {
            state.active = !m_packInfo->IsCollectCell(cell);
        } else if (m_packInfo->HasTiedFallingActors(cell)) {
            state.active = true;
            state.viaPackInfo = true;
        }
    }
}

SquashState* PackSquashCrawler::GetState(Cell _cell)
{
    if (ActorPackBubble* bubble = m_model->GetPackBubbleAt(_cell))
        return &bubble->GetSquashState();
    if (auto found = m_extraStates.find(_cell); found != m_extraStates.end())
        return &found->second;
    if (!m_packInfo->HasFallingBubble(_cell))
        return nullptr;
    // Even a mere look at a cell creates its state. Deliver passes over those that no impulse
    // touched.
    SquashState& state = m_extraStates[_cell];
    state.Reset();
    state.active = true;
    state.viaPackInfo = true;
    return &state;
}

bool PackSquashCrawler::IsShielded(Cell _cell) const
{
    const ActorPackBubble* bubble = m_model->GetPackBubbleAt(_cell);
    return bubble != nullptr && BubbleBase::HasFlags(bubble->GetType(), kShieldedFlag);
}

bool PackSquashCrawler::ApplyImpulse(const Impulse& _impulse, uint32_t _maxDepth, float& _weight)
{
    _weight = 1.0f;
    if (uint32_t(_impulse.depth) >= _maxDepth)
        return false;
    SquashState* state = GetState(_impulse.cell);
    if (state == nullptr || !state->active)
        return false;
    float amplitude = _impulse.amplitude;
    if (IsShielded(_impulse.cell)) {
        // A weight of 0 makes OnPackHit hand on zero impulses. The shielded bubble still counts as
        // touched, with nothing added to its push.
        _weight = 0.0f;
        amplitude = 0.0f;
    }
    state->minDepth = std::min(state->minDepth, uint32_t(_impulse.depth));
    // The push points away from the side of entry: entering on side 3 adds to axis 0, towards side
    // 0, and entering on side 0 subtracts from it.
    const int32_t side = _impulse.side;
    if (side < 3)
        state->push[side] -= amplitude;
    else
        state->push[side - 3] += amplitude;
    state->touched = true;
    return true;
}

void PackSquashCrawler::OnPackHit(Cell _cell, const Engine::Vec2& _velocity, float _amplitude)
{
    m_parity = m_packInfo->GetParity();
    PrepareStates();
    int32_t side = 0;
    float best = 0.0f;
    // Finds the side that faces the oncoming shot. For a velocity of (1, 0), side 4 wins with a
    // product of 1, so the impulse enters from the left. A zero velocity leaves side 0.
    for (int32_t i = 0; i < 6; ++i) {
        const Engine::Vec2& axis = m_axes[i % 3];
        const float sign = i < 3 ? -1.0f : 1.0f;
        const float dot = sign * (axis.x * _velocity.x + axis.y * _velocity.y);
        if (dot > best) {
            best = dot;
            side = i;
        }
    }
    // Dividing first makes the next cell straight ahead receive _amplitude itself: with 7, the hit
    // cell gets 10, the one behind it 7 and the one after that 4.9.
    float amplitude = _amplitude / kHitDecay;
    if (ActorPackBubble* bubble = m_model->GetPackBubbleAt(_cell)) {
        bubble->GetSquashState().active = true;
        if (BubbleBase::HasFlags(bubble->GetType(), kShieldedFlag))
            amplitude = 0.0f;
    }
    // Cells may be reached by several paths and their pushes add up, so no visited set is kept;
    // the depth limit alone ends the walk, after 1 + 3 + 9 + 27 + 81 = 121 applied impulses at
    // most.
    std::vector<Impulse> stack{{_cell, side, 0, amplitude}};
    while (!stack.empty()) {
        const Impulse impulse = stack.back();
        stack.pop_back();
        float weight = 1.0f;
        if (!ApplyImpulse(impulse, kHitDepth, weight))
            continue;
        for (int32_t k = 0; k < 3; ++k) {
            // Entering on side 4 gives onward sides 0, 1 and 2, with side 1 straight ahead at full
            // weight. The neighbour beyond side 1 is then entered on its side 4 again.
            const int32_t onward = (impulse.side + 2 + k) % 6;
            const Cell next = GetSideNeighbour(impulse.cell, onward);
            const SquashState* state = GetState(next);
            if (state == nullptr || !state->active)
                continue;
            stack.push_back({next, (onward + 3) % 6, impulse.depth + 1,
                             weight * kForwardWeights[k] * kHitDecay * impulse.amplitude});
        }
    }
    Deliver();
}

void PackSquashCrawler::OnPackSquash(Cell _cell, int32_t _radius, float _amplitude)
{
    m_parity = m_packInfo->GetParity();
    PrepareStates();
    struct Entry {
        int32_t depth;
        int32_t side;
        Cell cell;
    };
    // Each neighbour, by the crawl's directions, and the side of it that faces back.
    static constexpr int32_t kCrawlSides[6][2] = {{5, 2}, {0, 3}, {4, 1}, {1, 4}, {3, 0}, {2, 5}};
    std::deque<Entry> queue{{0, 3, _cell}};
    std::vector<Cell> seen{_cell};
    while (!queue.empty()) {
        const Entry entry = queue.front();
        queue.pop_front();
        if (entry.depth > _radius)
            continue;
        // Neighbours are queued before the state is looked at, so a squash also crosses empty
        // cells, which a hit does not. The first cell to reach a neighbour decides the direction
        // of its push.
        for (const auto& [towards, facing] : kCrawlSides) {
            const Cell next = GetSideNeighbour(entry.cell, towards);
            if (std::find(seen.begin(), seen.end(), next) != seen.end())
                continue;
            seen.push_back(next);
            queue.push_back({entry.depth + 1, facing, next});
        }
        const SquashState* state = GetState(entry.cell);
        // The centre at depth 0 is not pushed, so a radius of 0 moves nothing. ApplyImpulse
        // refuses depth 10, so ring 9 is the last one pushed.
        if (state != nullptr && state->active && entry.depth >= 1) {
            float weight = 1.0f;
            ApplyImpulse({entry.cell, entry.side, entry.depth, _amplitude}, kSquashDepth, weight);
        }
    }
    Deliver();
}

Engine::Vec2 PackSquashCrawler::Displacement(const SquashState& _state) const
{
    Engine::Vec2 sum(0.0f, 0.0f);
    for (int32_t axis = 0; axis < 3; ++axis) {
        // Pushes from opposite sides have already cancelled out in their shared slot. Pushes of 2
        // on axes 0 and 2 give (2, 0), as their vertical parts cancel here.
        sum.x += m_axes[axis].x * _state.push[axis];
        sum.y += m_axes[axis].y * _state.push[axis];
    }
    return sum;
}

void PackSquashCrawler::Deliver()
{
    for (const auto& [cell, entry] : m_model->GetGrid().GetEntries()) {
        if (entry.value == nullptr)
            continue;
        const SquashState& state = entry.value->GetSquashState();
        if (!state.touched)
            continue;
        // A state on the board grid can still stand for falling actors tied to the cell; those are
        // pushed through the pack info, which gets no depth.
        if (state.viaPackInfo)
            m_packInfo->PushFallingBubbles(cell, Displacement(state));
        else
            m_squashManager->SquashBubble(entry.value, Displacement(state), state.minDepth);
    }
    for (const auto& [cell, state] : m_extraStates) {
        if (state.touched)
            m_packInfo->PushFallingBubbles(cell, Displacement(state));
    }
    m_extraStates.clear();
}

} // namespace Kelvane::Fizzgrove

// Resolving one shot against its budget: a full 11 x 22 board, one shot that
// completes a group of 30 whose pop leaves 60 more hanging from nothing, with
// everything the landing runs (neighbourhood, match, pops, the forced
// pack-event pass and the drop) over the level's real actor pool and physics
// layer. The board is rebuilt between shots, untimed. The median over the
// repetitions is the figure to hold against 0.3 ms, a fifth of the 1.5 ms frame
// budget (budget_share = resolve / 0.3 ms); ratio compares it with a plain
// flood fill over a std::vector grid doing the same match and anchor search.
#include "benchmarks/QuickRun.h"
#include "source/game/PuzzleBoardModel.h"
#include "source/game/tests/BoardTesting.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

using namespace Kelvane::Fizzgrove;
using Clock = std::chrono::steady_clock;
using Testing::BubbleType;
using Testing::Cell;

constexpr double kBudgetMs = 0.3;
constexpr int kRepetitions = 15;
constexpr int kColumns = 13;
constexpr int kRows = 22;
constexpr int kGroupColour = 1;
const Cell kShotCell{6, 15};
constexpr int kGroupSize = 30;
constexpr int kDropped = 60;

// Rows 14 and 15 of the group's colour (the shot's cell left free), two more
// above them and six below: a group of 30 with the shot. The 60 bubbles under
// it hang from it alone; the 152 above hang from the top.
int LayoutColour(int _column, int _row)
{
    const bool group = _row == 14 || _row == 15 || (_row == 13 && (_column == 5 || _column == 6))
                    || (_row == 16 && _column <= 6);
    if (group)
        return kGroupColour;
    return 2 + (_column + _row) % 2;
}

std::vector<std::pair<Cell, BubbleType>> Layout()
{
    std::vector<std::pair<Cell, BubbleType>> cells;
    for (short row = 0; row < kRows; ++row) {
        for (short column = 1; column <= 11; ++column) {
            if (Cell(column, row) != kShotCell)
                cells.push_back({{column, row}, BubbleType{1, LayoutColour(column, row), 0}});
        }
    }
    return cells;
}

// The same board as colours in a vector, the same rules: parity 0, a match of three or more, and
// what no longer reaches row 0 falls.
class FloodFillBoard {
public:
    void Reset()
    {
        m_colours.fill(0);
        for (const auto& [cell, type] : Layout())
            m_colours[Index(cell.x, cell.y)] = int8_t(type.colour);
    }

    // Bubbles popped and dropped.
    std::pair<int, int> Shoot(int _column, int _row, int _colour)
    {
        m_colours[Index(_column, _row)] = int8_t(_colour);
        m_stack.clear();
        m_marks.fill(0);
        std::vector<int>& group = m_group;
        group.clear();
        Visit(_column, _row, [&](int _at) { return m_colours[_at] == _colour; }, group);
        if (group.size() < 3)
            return {0, 0};
        for (const int at : group)
            m_colours[at] = 0;
        m_marks.fill(0);
        std::vector<int> anchored;
        for (int column = 0; column < kColumns; ++column) {
            if (m_colours[Index(column, 0)] != 0 && m_marks[Index(column, 0)] == 0)
                Visit(column, 0, [&](int _at) { return m_colours[_at] != 0; }, anchored);
        }
        int dropped = 0;
        for (int at = 0; at < kColumns * kRows; ++at) {
            if (m_colours[at] != 0 && m_marks[at] == 0) {
                m_colours[at] = 0;
                ++dropped;
            }
        }
        return {int(group.size()), dropped};
    }

private:
    static int Index(int _column, int _row) { return _row * kColumns + _column; }

    template <typename Accept>
    void Visit(int _column, int _row, Accept _accept, std::vector<int>& _reached)
    {
        m_stack.assign(1, Index(_column, _row));
        m_marks[Index(_column, _row)] = 1;
        while (!m_stack.empty()) {
            const int at = m_stack.back();
            m_stack.pop_back();
            if (!_accept(at))
                continue;
            _reached.push_back(at);
            const int column = at % kColumns;
            const int row = at / kColumns;
            const int e = (row & 1) != 0 ? 1 : 0;
            const int next[6][2] = {{column - 1 + e, row - 1}, {column + e, row - 1}, {column - 1, row},
                                    {column + 1, row},         {column - 1 + e, row + 1}, {column + e, row + 1}};
            for (const auto& [c, r] : next) {
                if (c < 0 || c >= kColumns || r < 0 || r >= kRows || m_marks[Index(c, r)] != 0)
                    continue;
                m_marks[Index(c, r)] = 1;
                m_stack.push_back(Index(c, r));
            }
        }
    }

    std::array<int8_t, kColumns * kRows> m_colours{};
    std::array<int8_t, kColumns * kRows> m_marks{};
    std::vector<int> m_stack;
    std::vector<int> m_group;
};

void BM_BoardResolve(benchmark::State& _state)
{
    Testing::BoardRig rig;
    rig.listener.record = false;
    const std::vector<std::pair<Cell, BubbleType>> layout = Layout();
    const BubbleType shot{1, kGroupColour, 0};
    FloodFillBoard reference;
    double boardSeconds = 0.0;
    double referenceSeconds = 0.0;
    for (auto _ : _state) {
        rig.model->ResetBoard();
        rig.Load(layout);
        reference.Reset();
        const PackHitEvent hit = rig.Hit(kShotCell, shot);

        const Clock::time_point start = Clock::now();
        rig.model->AttachShotBubble(hit, kShotCell, 1);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        _state.SetIterationTime(seconds);
        boardSeconds += seconds;

        const Clock::time_point referenceStart = Clock::now();
        const auto [popped, dropped] = reference.Shoot(kShotCell.x, kShotCell.y, kGroupColour);
        referenceSeconds += std::chrono::duration<double>(Clock::now() - referenceStart).count();

        if (popped != kGroupSize || dropped != kDropped
            || rig.model->CountPlacedBubbles() != kRows * 11 - 1 - (kGroupSize - 1) - kDropped)
            std::abort();
    }
    const double averageMs = boardSeconds * 1000.0 / double(_state.iterations());
    _state.counters["budget_share"] = averageMs / kBudgetMs;
    _state.counters["ratio"] = boardSeconds / referenceSeconds;
}
BENCHMARK(BM_BoardResolve)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(Runs(kRepetitions))
    ->ReportAggregatesOnly(true);

} // namespace

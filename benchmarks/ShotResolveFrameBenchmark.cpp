// The level's frame that resolves one shot, against the 1.5 ms frame budget:
// a shot queued at rest completes a group of 40 whose pop leaves 100 bubbles
// hanging from nothing. Timed is what the playing state runs after physics:
// the level's pass over its queued hits (the board attaching, matching,
// popping and dropping, with the level's match and pop scoring and its
// falling bubbles spawned for every drop), then the board's update. The board
// and the falling bubbles are rebuilt between shots, and a frame is stepped
// over the rebuilt board as play would have, untimed. budget_share =
// frame / 1.5 ms; ratio compares the frame with the board resolving the same
// shot alone, its reports going nowhere.
#include "benchmarks/QuickRun.h"
#include "platform/audio/tests/WaveOutput.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/PuzzleBoardModel.h"
#include "source/game/base/Score.h"
#include "source/game/tests/BoardTesting.h"
#include "source/game/tests/LevelRulesRig.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

using namespace Kelvane::Fizzgrove;
using Clock = std::chrono::steady_clock;
using Testing::BubbleType;
using Testing::Cell;

constexpr double kBudgetMs = 1.5;
constexpr int kRepetitions = 15;
constexpr int kGroupColour = 1;
const Cell kShotCell{7, 11};
constexpr int kGroupSize = 40;
constexpr int kDropped = 100;

// Rows 8 to 10 and row 11 up to column 7 are the group's colour (the shot's
// cell left free): 40 with the shot. Below them 100 bubbles hang from the
// group alone: the rest of row 11, rows 12 to 19 and row 20 up to column 8.
std::vector<std::pair<Cell, BubbleType>> Layout()
{
    std::vector<std::pair<Cell, BubbleType>> cells;
    for (short row = 0; row <= 20; ++row) {
        for (short column = 1; column <= 11; ++column) {
            const Cell cell(column, row);
            if (cell == kShotCell || (row == 20 && column > 8))
                continue;
            const bool group = (row >= 8 && row <= 10) || (row == 11 && column <= 7);
            cells.push_back({cell, BubbleType{1, group ? kGroupColour : 2 + (column + row) % 2, 0}});
        }
    }
    return cells;
}

PackHitEvent RestingShot(const BoardGeometry& _geometry)
{
    PackHitEvent hit;
    hit.type = 2;
    hit.targetCell = hit.shotCell = kShotCell;
    hit.cellCentre = _geometry.GridToWorld(kShotCell, true);
    hit.direction = Kelvane::Engine::Vec2(0.0f, -1.0f);
    hit.bubbleType = BubbleType{1, kGroupColour, 0};
    return hit;
}

void BM_ShotResolveFrame(benchmark::State& _state)
{
    Kelvane::AudioKit::Tests::UseWaveOutput();
    Testing::LevelRulesRig level;
    Testing::BoardRig board;
    board.listener.record = false;
    const std::vector<std::pair<Cell, BubbleType>> layout = Layout();
    const int32_t left = int32_t(layout.size()) - (kGroupSize - 1) - kDropped;
    double frameSeconds = 0.0;
    double boardSeconds = 0.0;
    for (auto _ : _state) {
        level.Board().ResetBoard();
        level.Load(layout);
        level.ClearFallingBubbles();
        level.GetScore().Reset();
        board.model->ResetBoard();
        board.Load(layout);
        // A frame before the shot's, as in play: the physics step settles the rebuilt colliders.
        level.Step();
        board.layer.Update(16);
        level.QueueHit(RestingShot(level.Board().GetGeometry()));

        const Clock::time_point start = Clock::now();
        level.ResolveFrame();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        _state.SetIterationTime(seconds);
        frameSeconds += seconds;

        const Clock::time_point boardStart = Clock::now();
        board.model->AttachShotBubble(board.Hit(kShotCell, BubbleType{1, kGroupColour, 0}), kShotCell, 1);
        boardSeconds += std::chrono::duration<double>(Clock::now() - boardStart).count();

        if (level.Board().CountBubbles() != left || board.model->CountPlacedBubbles() != left ||
            int32_t(level.Falling().size()) != kDropped || level.GetScore().GetScore() == 0)
            std::abort();
    }
    const double averageMs = frameSeconds * 1000.0 / double(_state.iterations());
    _state.counters["budget_share"] = averageMs / kBudgetMs;
    _state.counters["ratio"] = frameSeconds / boardSeconds;
}
BENCHMARK(BM_ShotResolveFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(Runs(kRepetitions))
    ->ReportAggregatesOnly(true);

} // namespace

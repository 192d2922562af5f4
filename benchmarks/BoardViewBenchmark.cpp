// One frame of the board's view against the 1.5 ms frame budget: a full board (13 x 22
// bubbles over the eight colours, a hundred rows waiting in the forecast) scrolling up
// row after row as an intro does, 150 bubbles pulsing and 20 cell animations playing,
// over the built bundle. Timed (thread CPU time): the board manager's scroll step (every
// bubble picture follows its body, rows shift as the top edge passes its target) and its
// update (the view's pulses and effects), the scene's update and the building of its draw
// calls; the physics step, the topping up of effects and the GL flush are not. Beside it
// the reference: the same board at rest, nothing pulsing or playing. And one row shift of
// a full board in the model (up, then back down; the time of one). Counters: median_ms
// and budget_share (median / 1.5 ms).
#include "benchmarks/QuickRun.h"
#include "assets/tests/BundleApplication.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/Scenegraph/Node.h"
#include "platform/audio/tests/WaveOutput.h"
#include "source/game/base/BoardGeometry.h"
#include "source/game/base/GameSimulationLayer.h"
#include "source/game/IPuzzleBoardRotationCB.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/PuzzleBoardView.h"
#include "source/game/actors/PlayAreaWalls.h"
#include "source/game/tests/BoardTesting.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;
using Engine::Vec2;
using Cell = PositionTemplate<short>;

constexpr double kBudgetMs = 1.5;
constexpr uint32_t kFrameMs = 16;
constexpr int kRepetitions = 5;
constexpr int kFrames = 300;
constexpr int16_t kColumns = 13;
constexpr int16_t kBoardRows = 22;
constexpr int16_t kLevelRows = 100;
constexpr int16_t kVisibleRows = 8;
constexpr size_t kPulses = 150;
constexpr size_t kEffects = 20;
const Vec2 kOrigin(-57.0f, 50.0f);

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void ReportMedian(benchmark::State& _state, std::vector<double>& _ms)
{
    if (_ms.empty())
        return;
    std::nth_element(_ms.begin(), _ms.begin() + std::ptrdiff_t(_ms.size() / 2), _ms.end());
    const double median = _ms[_ms.size() / 2];
    _state.counters["median_ms"] = median;
    _state.counters["budget_share"] = median / kBudgetMs;
}

class FlatBoard : public IPuzzleBoardRotationCB {
public:
    void SpinBoard(const Vec2&, const Vec2&, float, float, float, float) override {}
    float GetBoardAngle() override { return 0.0f; }
};

BubbleBase::BubbleType ColourAt(int16_t _column, int16_t _row)
{
    return BubbleBase::BubbleType{1, 1 + (_row * kColumns + _column) % 8, 0};
}

// The board manager of a level with its walls and its three layers in a scene: the
// level's hundred rows loaded, 22 of them on the board.
class ViewRig {
public:
    ViewRig()
        : m_layer(false, nullptr)
        , m_walls(m_layer.GetPhysicsWorld(), Vec2(640.0f, 1040.0f), kOrigin.y)
        , m_manager(&m_layer, &m_owner, &m_rotation, &m_walls, {kColumns, kBoardRows}, 58, kOrigin, 0, 0, Cell(6, 5),
                    m_board.Get(), m_front.Get(), m_top.Get())
    {
        for (Engine::Node* layer : {m_board.Get(), m_front.Get(), m_top.Get()})
            m_scene->AddChild(layer);
        PuzzleBoardModel& model = m_manager.GetModel();
        for (int16_t row = 0; row < kLevelRows; ++row)
            for (int16_t column = 0; column < kColumns; ++column)
                model.AddLevelBubble(0, {column, row}, ColourAt(column, row));
        model.SetForecasting(false);
        model.SetVisibleRowCount(kVisibleRows);
        m_manager.OnRowsShifted(0, 0, 0.0f);
    }

    // The board scrolls up from the next frame on, row after row, as a level's intro
    // brings a tall board into view: each row that leaves at the top comes in at the bottom.
    void StartScrolling()
    {
        m_manager.SetIntroMode(true);
        m_manager.SetScrollEnabled(true);
    }

    void AddPulses()
    {
        PuzzleBoardView& view = m_manager.GetView();
        for (int16_t row = 0; row < kBoardRows && view.GetPulseCount() < kPulses; ++row)
            for (int16_t column = 0; column < kColumns && view.GetPulseCount() < kPulses; ++column)
                view.AddPulse({column, row}, 600 + 40 * uint32_t(column), false, 1.0f, 1.15f);
    }

    void TopUpEffects()
    {
        PuzzleBoardView& view = m_manager.GetView();
        while (view.GetEffectCount() < kEffects) {
            const Cell cell{int16_t(1 + m_next * 5 % 11), int16_t(m_next * 3 % kVisibleRows)};
            view.PlayCellAnimation(cell, PuzzleBoardView::kPointAnimation, 0);
            ++m_next;
        }
    }

    // Timed: the board's frame and the draw building; then, untimed, the flush and _between.
    template <typename Between>
    void RunFrames(benchmark::State& _state, Between&& _between)
    {
        Engine::DrawCallQueue& queue = *Engine::DrawCallQueue::GetCurrent();
        std::vector<double> frames;
        for (auto _ : _state) {
            m_layer.Update(kFrameMs);
            const double start = ThreadCpuSeconds();
            m_manager.ScrollStep();
            m_manager.Update(kFrameMs);
            Content::Testing::StepFrame(kFrameMs, *m_scene);
            m_scene->Render();
            const double seconds = ThreadCpuSeconds() - start;
            _state.SetIterationTime(seconds);
            frames.push_back(seconds * 1000.0);
            Engine::Platform::BeginFrame();
            Engine::Platform::Clear(true, false);
            queue.Flush();
            Engine::DrawCall::ResetScratch();
            glFinish();
            _between();
        }
        ReportMedian(_state, frames);
    }

    PuzzleBoardManager& GetManager() { return m_manager; }

private:
    GameSimulationLayer m_layer;
    PlayAreaWalls m_walls;
    Testing::RecordingBoardOwner m_owner;
    FlatBoard m_rotation;
    Engine::SharedPtr<Engine::Node> m_scene{new Engine::Node()};
    Engine::SharedPtr<Engine::Node> m_board{new Engine::Node()};
    Engine::SharedPtr<Engine::Node> m_front{new Engine::Node()};
    Engine::SharedPtr<Engine::Node> m_top{new Engine::Node()};
    PuzzleBoardManager m_manager;
    uint32_t m_next = 0;
};

bool OpenBundle()
{
    AudioKit::Tests::UseWaveOutput();
    return Content::Testing::BundleAssets() != nullptr;
}

void BM_BoardViewFrameScrolling(benchmark::State& _state)
{
    if (!OpenBundle()) {
        _state.SkipWithError("no offscreen GL context");
        return;
    }
    ViewRig rig;
    rig.AddPulses();
    rig.TopUpEffects();
    rig.StartScrolling();
    int stillFrames = 0;
    rig.RunFrames(_state, [&] {
        rig.TopUpEffects();
        stillFrames += rig.GetManager().IsScrolling() ? 0 : 1;
    });
    if (stillFrames > 0 || rig.GetManager().GetView().GetPulseCount() != kPulses)
        _state.SkipWithError("the board did not scroll and pulse to the end");
}
BENCHMARK(BM_BoardViewFrameScrolling)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(Runs(kFrames))
    ->Repetitions(Runs(kRepetitions))->ReportAggregatesOnly(true);

// The reference: the same full board at rest, nothing pulsing or playing.
void BM_BoardViewFrameAtRest(benchmark::State& _state)
{
    if (!OpenBundle()) {
        _state.SkipWithError("no offscreen GL context");
        return;
    }
    ViewRig rig;
    rig.RunFrames(_state, [] {});
}
BENCHMARK(BM_BoardViewFrameAtRest)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(Runs(kFrames))
    ->Repetitions(Runs(kRepetitions))->ReportAggregatesOnly(true);

// One row of a full board into the forecast and back: the time of one shift.
void BM_BoardRowShift(benchmark::State& _state)
{
    Testing::BoardRig rig;
    rig.listener.record = false;
    std::vector<std::pair<Cell, BubbleBase::BubbleType>> cells;
    for (int16_t row = 0; row < kLevelRows; ++row)
        for (int16_t column = 0; column < kColumns; ++column)
            cells.push_back({{column, row}, ColourAt(column, row)});
    rig.Load(cells);
    bool scrolling = false;
    // The first two shifts only count the row offset up.
    rig.model->ShiftBoardRows(1, rig.geometry, scrolling);
    rig.model->ShiftBoardRows(1, rig.geometry, scrolling);
    std::vector<double> shifts;
    for (auto _ : _state) {
        const double start = ThreadCpuSeconds();
        rig.model->ShiftBoardRows(1, rig.geometry, scrolling);
        rig.model->ShiftBoardRows(-1, rig.geometry, scrolling);
        const double seconds = (ThreadCpuSeconds() - start) / 2.0;
        _state.SetIterationTime(seconds);
        shifts.push_back(seconds * 1000.0);
    }
    if (rig.model->CountPlacedBubbles() != kColumns * kBoardRows)
        _state.SkipWithError("the board did not stay full");
    ReportMedian(_state, shifts);
}
BENCHMARK(BM_BoardRowShift)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(Runs(kRepetitions))
    ->ReportAggregatesOnly(true);

} // namespace

// One frame of a busy level against the 1.5 ms frame budget and 40 draw calls: the
// tallest authored board (level_0009) in play on the real game screen over the built
// bundle, 30 bubbles falling, 20 particle sets live, the HUD, and a spread shot held in
// aim so the launcher traces its three aim lines. Timed (thread CPU time): the frame's
// update (the screen's tree, the level in it) and the building of its draw calls; the
// flush to GL is not. Between frames, untimed, the falling bubbles and particle sets are
// topped up. Beside it the same level emptied: its board cleared, nothing falling, no
// particles, no aim. Counters: median_ms (the median frame), budget_share (median / 1.5
// ms), draw_calls (the most the frame's queue held before its flush) and gl_draws (the
// most GL draws a flush made of them, the renderer joining runs of one material). A
// third case times the frames of the boss level (level_0006) during its boss's turns:
// the flash, the buckets throwing, the thrown bubbles flying and converting cells; each
// turn that ends is followed, untimed, by the next. A fourth times the HUD's part of the
// busy frame alone, as its share of both budgets.
#include "assets/tests/BundleApplication.h"
#include "benchmarks/FrameFlush.h"
#include "benchmarks/PlayedLevel.h"
#include "benchmarks/QuickRun.h"
#include "engine/Core/Platform.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/Graphics/GLRenderer.h"
#include "source/game/AIPlayer.h"
#include "source/game/base/AimLineNode.h"
#include "source/game/BossBehaviour.h"
#include "source/game/base/Cannon.h"
#include "source/game/Game.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/gui/TouchInputManager.h"
#include "source/game/effects/GameParticleManager.h"
#include "source/game/hud/CannonView.h"
#include "source/game/hud/GameBottomHudSection.h"
#include "source/game/hud/GameTopHudSection.h"
#include "source/game/hud/LevelHud.h"
#include "source/game/hud/ScoreAnimationList.h"
#include "source/game/tests/LevelIntro.h"
#include "source/game/tests/LevelRulesRig.h"
#include "source/game/MapDescriptionLevelDetails.h"
#include "source/map/model/WorldDataModel.h"
#include "source/maphud/Hud.h"
#include "source/game/GameScreen.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;
using Engine::Vec2;

constexpr double kBudgetMs = 1.5;
constexpr double kBudgetDrawCalls = 40.0;
constexpr size_t kFloatingScores = 20;
constexpr int kRepetitions = 5;
constexpr uint32_t kFrameMs = PlayedLevel::kFrameMs;
constexpr int32_t kLevelNumber = 9;
constexpr const char* kLevelFile = "level_0009";
constexpr int32_t kBossLevelNumber = 6;
constexpr const char* kBossLevelFile = "level_0006";
constexpr size_t kFallingBubbles = 30;
constexpr uint32_t kParticleSets = 20;
// The pop spark of the Level pack.
constexpr uint32_t kSparkTexture = 0x99B2A8CD;
const Game::BubbleType kSpreadShot{42, 0, 0};
// Up and to the left of the launcher, clear of the swap spot.
const Vec2 kAimTouch(200.0f, 520.0f);

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Bubbles dropped from the board's middle rows, some pushed sideways, and shatters of
// sparks over the board, each kept at its count.
class BusyTopUp {
public:
    explicit BusyTopUp(Game& _game) : m_game(_game), m_rig(_game) {}

    void operator()()
    {
        while (m_rig.Falling().size() < kFallingBubbles) {
            const float x = 60.0f + float(m_next * 97 % 520);
            const Vec2 velocity(float(int32_t(m_next % 5) - 2) * 40.0f, 0.0f);
            const Game::BubbleType type{1, int32_t(1 + m_next % 8), 0};
            ActorFallingBubble* actor = nullptr;
            m_game.SpawnFallingBubble(Vec2(x, 400.0f + float(m_next % 4) * 50.0f), velocity, type, 10, &actor, 0.0f);
            ++m_next;
            if (actor == nullptr)
                break;
        }
        GameParticleManager& particles = m_rig.Particles();
        while (particles.GetEffects().GetCount() < kParticleSets) {
            const Vec2 at(60.0f + float(m_next * 61 % 520), 120.0f + float(m_next * 37 % 400));
            particles.AddShatter(at, kSparkTexture, 30.0f, 0.5f);
            ++m_next;
        }
    }

    bool IsFull()
    {
        return m_rig.Falling().size() == kFallingBubbles &&
               m_rig.Particles().GetEffects().GetCount() >= kParticleSets;
    }

private:
    Game& m_game;
    Testing::LevelRulesRig m_rig;
    uint32_t m_next = 0;
};

// Holds a spread shot in aim through the level's touch path. When a frame of the level's
// own leaves the launcher view's side lines untraced (the level does not drive its view),
// the benchmark drives the view once in each timed frame, as the level would.
bool HoldSpreadShotInAim(PlayedLevel& _level, bool& _driveView)
{
    Game& game = _level.GetGame();
    game.LoadBoostBubble(kSpreadShot, -1);
    CannonView& view = *game.GetCannonView();
    view.SetLoadedShot(kSpreadShot);
    view.ShowLoadedBubble(true, false, 0, 0);
    game.GetTouchInputManager()->OnTouchBegin(kAimTouch, kAimTouch);
    if (!game.GetCannon()->IsTouching())
        return false;
    _level.Step();
    _driveView = view.GetPath(CannonView::eLine_Left).empty();
    if (_driveView)
        view.Update(kFrameMs);
    return !view.GetDrawnPath(CannonView::eLine_Left).empty() && !view.GetDrawnPath(CannonView::eLine_Right).empty();
}

struct Frames {
    std::vector<double> ms;
    uint32_t mostDrawCalls = 0;
    uint32_t mostGLDraws = 0;
};

void ReportFrames(benchmark::State& _state, Frames& _frames)
{
    if (_frames.ms.empty())
        return;
    std::nth_element(_frames.ms.begin(), _frames.ms.begin() + std::ptrdiff_t(_frames.ms.size() / 2), _frames.ms.end());
    const double median = _frames.ms[_frames.ms.size() / 2];
    _state.counters["median_ms"] = median;
    _state.counters["budget_share"] = median / kBudgetMs;
    _state.counters["draw_calls"] = double(_frames.mostDrawCalls);
    _state.counters["gl_draws"] = double(_frames.mostGLDraws);
}

// As ReachPlay, then a spread shot held in aim.
bool ReachAiming(benchmark::State& _state, PlayedLevel& _level, bool& _driveView)
{
    if (!ReachPlay(_state, _level))
        return false;
    if (HoldSpreadShotInAim(_level, _driveView))
        return true;
    _state.SkipWithError("the level did not reach aiming play");
    return false;
}

// Timed: the update and the draw building of a frame; then, untimed, its GL flush and _between.
// The level ends the run in _endState.
template <typename Between>
void RunFrames(benchmark::State& _state, PlayedLevel& _level, CannonView* _drivenView, Between&& _between,
               int32_t _endState = Game::kStatePlaying)
{
    Engine::DrawCallQueue& queue = *Engine::DrawCallQueue::GetCurrent();
    Frames frames;
    for (auto _ : _state) {
        const double start = ThreadCpuSeconds();
        _level.Step();
        if (_drivenView != nullptr)
            _drivenView->Update(kFrameMs);
        _level.GetScreen().Render();
        const double seconds = ThreadCpuSeconds() - start;
        _state.SetIterationTime(seconds);
        frames.ms.push_back(seconds * 1000.0);
        frames.mostDrawCalls = std::max(frames.mostDrawCalls, queue.GetCount());
        frames.mostGLDraws = std::max(frames.mostGLDraws, FlushFrame(queue));
        _between();
    }
    if (_level.GetGame().GetCurrentStateId() != _endState)
        _state.SkipWithError("the level left its state during the run");
    ReportFrames(_state, frames);
}

void BM_BusyBoardFrame(benchmark::State& _state)
{
    PlayedLevel level(kLevelNumber, kLevelFile);
    bool driveView = false;
    if (!ReachAiming(_state, level, driveView))
        return;
    BusyTopUp topUp(level.GetGame());
    topUp();
    CannonView& view = *level.GetGame().GetCannonView();
    RunFrames(_state, level, driveView ? &view : nullptr, topUp);
    if (!topUp.IsFull() || !view.IsAiming() || !level.GetGame().GetCannon()->IsTouching())
        _state.SkipWithError("the level was not busy to the end");
}
BENCHMARK(BM_BusyBoardFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(Runs(kRepetitions))
    ->ReportAggregatesOnly(true);

// The reference: the same level in play with its board emptied and nothing else going on.
void BM_EmptiedBoardFrame(benchmark::State& _state)
{
    PlayedLevel level(kLevelNumber, kLevelFile);
    if (!ReachPlay(_state, level))
        return;
    // An empty board meets the clear-the-top objective: played as endless, the level stays in play.
    Testing::LevelRulesRig rig(level.GetGame());
    rig.SetLevelMode(Game::kModeEndless);
    level.GetGame().GetBoardManager()->ResetBoard();
    level.Step();
    RunFrames(_state, level, nullptr, [] {});
}
BENCHMARK(BM_EmptiedBoardFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(Runs(kRepetitions))
    ->ReportAggregatesOnly(true);

// The boss hands its turn over as after the last shot of its countdown.
void StartBossTurn(Game& _game)
{
    AIPlayer& boss = *_game.GetAIPlayer();
    boss.GetBehaviour().shotsUntilTurn = 1;
    boss.OnPlayerShot();
}

void BM_BossTurnFrame(benchmark::State& _state)
{
    PlayedLevel level(kBossLevelNumber, kBossLevelFile);
    if (!ReachPlay(_state, level))
        return;
    if (level.GetGame().GetAIPlayer() == nullptr) {
        _state.SkipWithError("the boss level has no boss");
        return;
    }
    Game& game = level.GetGame();
    StartBossTurn(game);
    level.Step();
    if (game.GetCurrentStateId() != Game::kStateBossTurn) {
        _state.SkipWithError("the boss took no turn");
        return;
    }
    int32_t turns = 1;
    const auto nextTurn = [&] {
        if (game.GetCurrentStateId() == Game::kStatePlaying) {
            StartBossTurn(game);
            ++turns;
        }
    };
    RunFrames(_state, level, nullptr, nextTurn, Game::kStateBossTurn);
    _state.counters["turns"] = double(turns);
    _state.counters["ai_launches"] = double(game.GetStats().GetStat(12));
}
BENCHMARK(BM_BossTurnFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(Runs(kRepetitions))
    ->ReportAggregatesOnly(true);

// The HUD's share of a busy frame: the bars, the launcher view tracing its three aim
// lines and 20 floating scores, their update and the building of their draw calls, in
// the same aiming level. Counters as above, and draw_share (draw calls / 40).
void BM_HudShareOfFrame(benchmark::State& _state)
{
    PlayedLevel level(kLevelNumber, kLevelFile);
    bool driveView = false;
    if (!ReachAiming(_state, level, driveView))
        return;
    Game& game = level.GetGame();
    LevelHud& hud = *game.GetHud();
    CannonView& view = *game.GetCannonView();
    Engine::SharedPtr<Engine::Node> scoreLayer(new Engine::Node());
    ScoreAnimationList scores(scoreLayer.Get());
    uint32_t added = 0;
    const auto topUp = [&] {
        for (; scores.GetAnimations().size() < kFloatingScores; ++added)
            scores.AddCaught(int32_t(100 + added % 900),
                             Vec2(60.0f + float(added * 53 % 520), 300.0f + float(added % 7) * 60.0f));
    };
    topUp();
    std::vector<Engine::Node*> drawn = {hud.GetTopSection()->GetNode(), hud.GetBottomSection()->GetNode(),
                                        view.GetHolderContainer(), scoreLayer.Get()};
    for (int32_t line = 0; line < CannonView::eLine_Count; ++line)
        drawn.push_back(&view.GetAimLine(line));

    Engine::DrawCallQueue& queue = *Engine::DrawCallQueue::GetCurrent();
    Frames frames;
    for (auto _ : _state) {
        const uint32_t queued = queue.GetCount();
        const double start = ThreadCpuSeconds();
        hud.Update(kFrameMs);
        view.Update(kFrameMs);
        scores.Update(kFrameMs);
        for (Engine::Node* node : drawn)
            node->Render();
        const double seconds = ThreadCpuSeconds() - start;
        _state.SetIterationTime(seconds);
        frames.ms.push_back(seconds * 1000.0);
        frames.mostDrawCalls = std::max(frames.mostDrawCalls, queue.GetCount() - queued);
        frames.mostGLDraws = std::max(frames.mostGLDraws, FlushFrame(queue));
        topUp();
    }
    if (!view.IsAiming() || view.GetDrawnPath(CannonView::eLine_Right).empty())
        _state.SkipWithError("the launcher view stopped tracing");
    ReportFrames(_state, frames);
    _state.counters["draw_share"] = double(frames.mostDrawCalls) / kBudgetDrawCalls;
}
BENCHMARK(BM_HudShareOfFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(Runs(kRepetitions))
    ->ReportAggregatesOnly(true);

} // namespace

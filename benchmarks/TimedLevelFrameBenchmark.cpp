// One frame of a timed level in its last seconds against the 1.5 ms frame budget: the
// authored timed level (level_0004) in play on the real game screen over the built bundle,
// its clock view counting down from 10 s (the number swelling at each second, the slices'
// wave at its quickest), a time-left banner playing over the board, and a shots-left
// counter beside the launcher counting up and flashing. Between frames, untimed, the
// level's clock is put back to just above 11 s once the last banner ended (or the level
// nears its end), so the level's own clock path raises the next banner at 10 s; and the counter starts a new
// count when its last one ended. Timed (thread CPU time): the frame's update (the screen's
// tree, the level in it, the counter) and the building of its draw calls; the flush to GL
// is not. Beside it the same level with unlimited time: no clock view, no counter, no
// banner, its clock held far from any warning. Counters as the busy board's: median_ms,
// budget_share, draw_calls and gl_draws; banners, those raised during the run, and
// banner_share, the share of frames that drew one.
#include "benchmarks/FrameTiming.h"
#include "benchmarks/PlayedLevel.h"
#include "benchmarks/QuickRun.h"
#include "engine/Core/Colour.h"
#include "engine/Scenegraph/Node.h"
#include "source/game/Characters/FlashPlayerNodeHeralds.h"
#include "source/game/Game.h"
#include "source/game/GameTimer.h"
#include "source/game/hud/LevelHud.h"
#include "source/game/hud/ShotsLeftCounter.h"
#include "source/game/hud/TimerCountDownView.h"
#include "source/game/hud/TimerView.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace {

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

constexpr double kBudgetMs = 1.5;
constexpr int kRepetitions = 5;
constexpr int32_t kLevelNumber = 4;
constexpr const char* kLevelFile = "level_0004";
// The last warning's second, and the clock put back to two frames above it: the first
// frame reads 11 s, the second crosses to 10 s and raises that banner.
constexpr uint32_t kLastWarningMs = 10000;
constexpr uint32_t kBeforeLastWarningMs = 11000 + PlayedLevel::kFrameMs / 2 + PlayedLevel::kFrameMs;
// Below this the clock goes back up, so the level never runs out of time.
constexpr uint32_t kLowestClockMs = 3000;
// Where nothing warns.
constexpr uint32_t kCalmClockMs = 85000;
// Where the level's HUD puts its counter, flashing as it does.
const Engine::Vec2 kCounterPosition(250.0f, 885.0f);
const Engine::Colour kCounterFlash(uint8_t(255), uint8_t(0), uint8_t(0), uint8_t(255));
constexpr int32_t kCounterThreshold = 3;
constexpr int32_t kCounterFlashes = 4;
constexpr int32_t kCounterFlashMs = 250;
constexpr int32_t kCounterTarget = 12;

// The time-left banners playing under _layer.
uint32_t CountLiveBanners(Engine::Node& _layer)
{
    uint32_t count = 0;
    for (Engine::Node* child = _layer.GetFirstChild(); child != nullptr; child = child->GetNextSibling())
        count += Engine::IsInstanceOf<FlashPlayerNodeTimeLeft>(child) && child->IsVisible() ? 1 : 0;
    return count;
}

// The level's frame, with a shots counter of the benchmark's own driven in it when there is one.
class TimedLevelFrame {
public:
    explicit TimedLevelFrame(PlayedLevel& _level) : m_level(_level) {}

    void AddCounter()
    {
        m_counter = std::make_unique<ShotsLeftCounter>(m_level.GetGame().GetSceneLayer(), kCounterPosition, 0, 0);
        m_counter->Setup(kCounterFlash, kCounterThreshold, kCounterFlashes, kCounterFlashMs);
        m_counter->SetVisible(true);
        Recount();
    }
    void Step()
    {
        m_level.Step();
        if (m_counter)
            m_counter->Update(PlayedLevel::kFrameMs);
    }
    Engine::Node& GetRoot() { return m_level.GetRoot(); }
    // A new count-up once the last one ended.
    void KeepCounting()
    {
        if (m_counter && !m_counter->IsCounting())
            Recount();
    }
    ShotsLeftCounter* GetCounter() const { return m_counter.get(); }

private:
    void Recount()
    {
        m_counter->SetValueNow(0);
        m_counter->SetValue(kCounterTarget, true, false);
    }

    PlayedLevel& m_level;
    std::unique_ptr<ShotsLeftCounter> m_counter;
};

void BM_TimedLevelLastSecondsFrame(benchmark::State& _state)
{
    PlayedLevel level(kLevelNumber, kLevelFile);
    if (!ReachPlay(_state, level))
        return;
    Game& game = level.GetGame();
    TimerView* clockView = game.GetHud() != nullptr ? game.GetHud()->GetTimerView() : nullptr;
    GameTimer* clock = game.GetLevelTimer();
    TimerCountDownView* banners = game.GetTimerCountDown();
    if (clockView == nullptr || clock == nullptr || banners == nullptr) {
        _state.SkipWithError("the timed level has no clock view, clock or banners");
        return;
    }
    // Running, as after the first shot.
    clock->ClearPause();
    clock->Start();
    TimedLevelFrame frame(level);
    frame.AddCounter();
    Engine::Node& layer = *game.GetSceneLayer();
    // Once the clock has crossed into its last warning and the banner ended (or time runs short).
    uint32_t framesWithBanner = 0;
    const auto keepWarning = [&] {
        const uint32_t live = CountLiveBanners(layer);
        framesWithBanner += live != 0 ? 1 : 0;
        const uint32_t ms = clock->GetTime();
        if (ms < kLastWarningMs && (live == 0 || ms < kLowestClockMs)) {
            banners->Reset();
            clock->SetTime(kBeforeLastWarningMs);
        }
        frame.KeepCounting();
    };
    banners->Reset();
    clock->SetTime(kBeforeLastWarningMs);
    // The clock view's start count-up ends and the first banner comes up.
    for (int i = 0; i < 2 * int(TimerView::kCountUpMs / PlayedLevel::kFrameMs) && CountLiveBanners(layer) == 0; ++i) {
        frame.Step();
        keepWarning();
    }
    if (CountLiveBanners(layer) == 0) {
        _state.SkipWithError("no time-left banner came up");
        return;
    }
    const uint32_t bannersBefore = banners->GetShownCount();
    framesWithBanner = 0;
    if (!RunTimedFrames(_state, frame, kBudgetMs, keepWarning))
        return;
    _state.counters["banners"] = double(banners->GetShownCount() - bannersBefore);
    _state.counters["banner_share"] = double(framesWithBanner) / double(_state.iterations());
    if (game.GetCurrentStateId() != Game::kStatePlaying || clockView->GetShownSeconds() > TimerView::kWarningSeconds
        || clockView->IsCountingUp())
        _state.SkipWithError("the level left its last seconds during the run");
}
BENCHMARK(BM_TimedLevelLastSecondsFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(Runs(kRepetitions))
    ->ReportAggregatesOnly(true);

// The reference: the same level with unlimited time, its clock kept far from a warning.
void BM_UnlimitedTimeLevelFrame(benchmark::State& _state)
{
    PlayedLevel level(kLevelNumber, kLevelFile);
    if (!ReachPlay(_state, level, [](MapDescriptionLevelDetails& _details) { _details.hasInfiniteShotsOrTime = true; }))
        return;
    Game& game = level.GetGame();
    if (game.GetHud() == nullptr || game.GetHud()->GetTimerView() != nullptr
        || game.GetHud()->GetShotsCounter() != nullptr) {
        _state.SkipWithError("the level with unlimited time shows a clock or a counter");
        return;
    }
    GameTimer* clock = game.GetLevelTimer();
    const auto keepCalm = [clock] {
        if (clock != nullptr)
            clock->SetTime(kCalmClockMs);
    };
    keepCalm();
    TimedLevelFrame frame(level);
    if (!RunTimedFrames(_state, frame, kBudgetMs, keepCalm))
        return;
    if (game.GetCurrentStateId() != Game::kStatePlaying || CountLiveBanners(*game.GetSceneLayer()) != 0)
        _state.SkipWithError("the level left play or raised a banner during the run");
}
BENCHMARK(BM_UnlimitedTimeLevelFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(Runs(kRepetitions))
    ->ReportAggregatesOnly(true);

} // namespace

// From Play on level 1's information to the level's first frame, in the offline game over
// the built bundle: the press, the level screen coming in behind the loading overlay, the
// level's packs, the Game built and set up, and its first update. The overlay's opening
// runs on the frame clock, its frames back to back. Between rounds, untimed, the title
// screen comes back and the information opens again. The median is held against the 50 ms
// budget (budget_share); the reference is the Game's set-up alone for the same level.
#include "benchmarks/OfflineGame.h"
#include "benchmarks/QuickRun.h"
#include "engine/Core/Platform.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/IO/PlatformFile.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/application/FGApplication.h"
#include "source/game/Game.h"
#include "source/game/GameScreen.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/WorldDataModel.h"
#include "source/maphud/Hud.h"
#include "source/screens/LevelInfo/LevelInfoScreen.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;
using Clock = std::chrono::steady_clock;

constexpr double kBudgetMs = 50.0;
constexpr int kRepetitions = 5;
constexpr int kFrameLimit = 6000;

template <typename F>
bool Frames(FGApplication& _app, F _condition)
{
    for (int frame = 0; frame < kFrameLimit && !_condition(); ++frame)
        _app.Update(16.0f);
    return _condition();
}

GameScreen* LevelScreen()
{
    return dynamic_cast<GameScreen*>(Hud::GetInstance().FindCachedScreen("GameScreen"));
}

void BM_LevelInfoPlayToFirstLevelFrame(benchmark::State& _state)
{
    Engine::Testing::TempFolders folders;
    std::unique_ptr<FGApplication> app = StartOfflineGame(folders, 640, 960);
    if (app == nullptr) {
        _state.SkipWithError("no offscreen GL context");
        return;
    }
    MapDescriptionLevel level(kMainMapId, 1, nullptr);
    Hud& hud = Hud::GetInstance();
    Clock::duration total{};
    for (auto _ : _state) {
        _state.PauseTiming();
        if (hud.GetCurrentScreenId() != Hud::kSignInScreenId && Frames(*app, [&] { return hud.CanShowScreen(); }))
            hud.ShowSignIn();
        auto* info = Frames(*app, [&] { return hud.GetCurrentScreenId() == Hud::kSignInScreenId && hud.CanShowScreen(); })
                         ? hud.ShowPopup<LevelInfoScreen>()
                         : nullptr;
        if (info == nullptr) {
            _state.SkipWithError("the title screen does not come");
            return;
        }
        info->SetLevel(&level);
        info->SetPlayMode(LevelInfoScreen::kPlainPlay);
        Frames(*app, [&] { return info->IsLayoutBound() && hud.CanShowScreen(); });
        _state.ResumeTiming();

        const auto start = Clock::now();
        info->OnPlayPressed();
        // The level's first frame: its Game is made by one update and driven by the next.
        const bool built = Frames(*app, [] { return LevelScreen() != nullptr && LevelScreen()->GetGame() != nullptr; });
        app->Update(16.0f);
        const auto elapsed = Clock::now() - start;
        if (!built) {
            _state.SkipWithError("the level is not built");
            return;
        }
        total += elapsed;
        _state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    }
    const double averageMs = std::chrono::duration<double, std::milli>(total).count() / double(_state.iterations());
    _state.counters["budget_share"] = averageMs / kBudgetMs;
}
BENCHMARK(BM_LevelInfoPlayToFirstLevelFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(Runs(kRepetitions))
    ->ReportAggregatesOnly(true);

// The reference: level 1's Game made and set up alone, its packs already loaded.
void BM_LevelOneGameSetUpAlone(benchmark::State& _state)
{
    Engine::Testing::TempFolders folders;
    std::unique_ptr<FGApplication> app = StartOfflineGame(folders, 640, 960);
    if (app == nullptr) {
        _state.SkipWithError("no offscreen GL context");
        return;
    }
    MapDescriptionLevel level(kMainMapId, 1, nullptr);
    MapDescriptionLevelDetails details;
    if (!GameScreen::LoadLevelDetails(level, details)) {
        _state.SkipWithError("level 1 does not load");
        return;
    }
    Engine::SharedPtr<GameScreen> screen(new GameScreen());
    screen->SetLevel(&level, details);
    screen->LoadLevelAssets(details.background);
    for (auto _ : _state) {
        screen->DiscardGame();
        screen->UpdateLevel(16);
        benchmark::DoNotOptimize(screen->GetGame());
    }
    screen->ReleaseLevel();
}
BENCHMARK(BM_LevelOneGameSetUpAlone)->Unit(benchmark::kMillisecond)->Repetitions(Runs(kRepetitions))->ReportAggregatesOnly(true);

} // namespace

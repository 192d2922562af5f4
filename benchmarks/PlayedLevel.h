#pragma once
#include "assets/tests/BundleApplication.h"
#include "benchmarks/LevelBundle.h"
#include "engine/Core/Platform.h"
#include "engine/Core/SharedPtr.h"
#include "source/game/Game.h"
#include "source/game/GameScreen.h"
#include "source/game/MapDescriptionLevelDetails.h"
#include "source/game/tests/LevelIntro.h"
#include "source/map/model/WorldDataModel.h"
#include "source/maphud/Hud.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>

// An authored level of the base map on the real game screen, played through its intro to
// an unlocked launcher, for the benchmarks that time its frames. Step() runs one 16 ms
// frame of the screen's tree; GetRoot() is the tree a frame draws.
class PlayedLevel {
public:
    static constexpr uint32_t kFrameMs = 16;
    static constexpr int32_t kWaitFrames = 1200;

    PlayedLevel(int32_t _number, const char* _file) : m_number(_number), m_file(_file) {}
    // The screen router holds the level's screen: it lets go while the process is whole.
    ~PlayedLevel() { Kelvane::Fizzgrove::Hud::GetInstance().Reset(); }

    // _adjust may change the level's details before the level is set up.
    bool Start(const std::function<void(Kelvane::Fizzgrove::MapDescriptionLevelDetails&)>& _adjust = {})
    {
        using namespace Kelvane::Fizzgrove;
        if (!m_details.LoadLevel(m_number, "map_base", m_file))
            return false;
        if (_adjust)
            _adjust(m_details);
        m_screen->SetLevel(&m_level, m_details);
        m_screen->UpdateLevel(kFrameMs);
        Game* game = m_screen->GetGame();
        if (game == nullptr || !Testing::PlayThroughIntro(*game, [this] { Step(); }))
            return false;
        for (int32_t frame = 0; frame < kWaitFrames && !game->IsLauncherUnlocked(); ++frame)
            Step();
        return game->IsLauncherUnlocked();
    }

    void Step() { Kelvane::Content::Testing::StepFrame(kFrameMs, *m_screen); }
    Kelvane::Fizzgrove::Game& GetGame() { return *m_screen->GetGame(); }
    Kelvane::Fizzgrove::GameScreen& GetScreen() { return *m_screen; }
    Kelvane::Engine::Node& GetRoot() { return *m_screen; }

private:
    int32_t m_number;
    const char* m_file;
    Kelvane::Fizzgrove::MapDescriptionLevelDetails m_details;
    Kelvane::Fizzgrove::MapDescriptionLevel m_level{1, uint32_t(m_number), nullptr};
    Kelvane::Engine::SharedPtr<Kelvane::Fizzgrove::GameScreen> m_screen{new Kelvane::Fizzgrove::GameScreen()};
};

// The level bundle opened at the game screen's size (drawers cull against the screen size
// as they are made, and the shared offscreen view is small) and _level played to an
// unlocked launcher; false, with the benchmark skipped, when either fails.
inline bool ReachPlay(benchmark::State& _state, PlayedLevel& _level,
                      const std::function<void(Kelvane::Fizzgrove::MapDescriptionLevelDetails&)>& _adjust = {})
{
    using namespace Kelvane;
    if (!OpenLevelBundle()) {
        _state.SkipWithError("no offscreen GL context");
        return false;
    }
    Engine::SetScreenSize(uint32_t(Fizzgrove::GameScreen::kWidth), uint32_t(Fizzgrove::GameScreen::kHeight));
    if (_level.Start(_adjust))
        return true;
    _state.SkipWithError("the level did not reach play");
    return false;
}

#pragma once
#include "engine/Scenegraph/Screen.h"
#include "source/game/MapDescriptionLevelDetails.h"
#include "source/game/hud/IGameScreenSettingsCB.h"
#include "source/gui/ScreenIds.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class Game;
class MapDescriptionLevel;

// The full screen that hosts one level and the Game that plays it. Once given a level
// and its details, the screen's next Update makes the Game, sets it up and from then on
// drives it once a frame; it owns the Game and deletes it when the level is discarded
// or the screen goes. Main thread only.
class GameScreen : public Engine::Screen, public IGameScreenSettingsCB {
    KELVANE_CLASS(GameScreen, Screen)

public:
    static constexpr float kWidth = 640.0f;
    static constexpr float kHeight = 1040.0f;

    GameScreen() : Screen(kWidth, kHeight, 1.0f, 0.0f, 0.0f, false) { SetKind(uint32_t(ScreenId::kGame)); }
    ~GameScreen() override;
    GameScreen(const GameScreen&) = delete;
    GameScreen& operator=(const GameScreen&) = delete;

    // The level to play and its file's details; the Game is made at the next Update.
    // The analytics events describe that level from now on.
    void SetLevel(MapDescriptionLevel* _level, const MapDescriptionLevelDetails& _details);
    MapDescriptionLevel* GetLevel() const { return m_level; }
    Game* GetGame() const { return m_game; }

    // The screen's own update; then, unless the Game is paused, one frame of the level
    // with the engine's frame time (the Game made first when there is none).
    bool Update() override;
    // One frame of the level: the Game made when there is none, then driven by _dtMs.
    void UpdateLevel(uint32_t _dtMs);
    // The screen lost the focus (_fromSystem) or the pause menu opened.
    void Pause(bool _fromSystem) override;
    void Resume() override;
    bool IsPaused() const { return m_paused; }
    // Deletes the Game; the next update makes a new one for the same level.
    void DiscardGame();

    // Set by the quit-level popup, read and cleared by the level.
    bool IsQuitRequested() const { return m_quitRequested; }
    void SetQuitRequested(bool _requested) { m_quitRequested = _requested; }

    // A restart plays the level again: the quit mark goes.
    void OnLevelRestarted(MapDescriptionLevel* _level, int32_t /*_gameObjective*/)
    {
        m_level = _level;
        m_quitRequested = false;
    }

    // IGameScreenSettingsCB
    bool HasSettingsGame() const override { return m_game != nullptr; }
    bool IsSettingsGamePlaying() const override;
    bool IsSettingsGameFirstShotFired() const override;
    void EndSettingsGame() override;

private:
    void CreateGame();

    MapDescriptionLevel* m_level = nullptr;
    MapDescriptionLevelDetails m_details;
    Game* m_game = nullptr;
    bool m_paused = false;
    bool m_quitRequested = false;
};

} // namespace Kelvane::Fizzgrove

#pragma once
#include "engine/Scenegraph/Screen.h"
#include "source/game/MapDescriptionLevelDetails.h"
#include "source/game/hud/IGameScreenSettingsCB.h"
#include "source/gui/ScreenIds.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class Game;
class MapDescriptionLevel;

// The full screen that hosts one level and the Game that plays it. A level started
// from the game (StartLevel) is covered by the loading overlay while its packs load;
// the Game is made once they report loaded and the overlay opens and fades. A level
// handed over with its details (the command line's) is made at the next Update. The
// screen owns the Game and deletes it when the level is discarded or the screen
// goes; one cached instance serves every level. Main thread only.
class GameScreen : public Engine::Screen, public IGameScreenSettingsCB {
    KELVANE_CLASS(GameScreen, Screen)

public:
    static constexpr float kWidth = 640.0f;
    static constexpr float kHeight = 1040.0f;

    // A resource pack number that stands for none.
    static constexpr int32_t kNoPack = 304;
    // The wait for a level's packs, unless the remote "game"."levelPackWaitMs" says otherwise.
    static constexpr int32_t kDefaultPackWaitMs = 20000;
    // Level results written by the level's ended state.
    static constexpr int32_t kResultNone = 0;
    static constexpr int32_t kResultWon = 1;
    static constexpr int32_t kResultLost = 2;

    GameScreen();
    ~GameScreen() override;
    GameScreen(const GameScreen&) = delete;
    GameScreen& operator=(const GameScreen&) = delete;

    // Shows the screen through the router (fade only) behind the loading overlay and
    // hands it the level, whose file is read now. Null, logged, while a transition runs
    // or when the level's file does not load. Hud::StartLevel comes here.
    static GameScreen* StartLevel(MapDescriptionLevel* _level);
    // The level's file read into _details; a level our bundle ships is first copied where
    // downloaded levels are read. False, logged, when the file does not load.
    static bool LoadLevelDetails(const MapDescriptionLevel& _level, MapDescriptionLevelDetails& _details);

    // The level to play and its file's details, its packs loaded by the caller; the
    // Game is made at the next Update. The analytics describe that level from now on.
    void SetLevel(MapDescriptionLevel* _level, const MapDescriptionLevelDetails& _details);
    MapDescriptionLevel* GetLevel() const { return m_level; }
    Game* GetGame() const { return m_game; }
    // A Game whose level has not yet come to its result: the one the title's Play returns to.
    bool IsLevelInPlay() const;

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
    // Once per showing: the map's packs go, the level's packs and its objective's theme
    // and herald packs come (these two not while a guest bird plays).
    void LoadLevelAssets(int32_t _background);
    void LoadOwnBirdPacks();
    // With the packs requested: the Game and the level's packs go.
    void ReleaseLevel();

    // The overlay sequence (wait for the packs, build, open) is still due.
    bool IsLoading() const { return m_loading; }
    bool IsStarted() const { return m_started; }
    bool ArePacksRequested() const { return m_packsRequested; }
    int32_t GetThemePack() const { return m_themePack; }
    int32_t GetObjectivePack() const { return m_objectivePack; }
    int32_t GetLevelResult() const { return m_levelResult; }
    void SetLevelResult(int32_t _result) { m_levelResult = _result; }

    // Screen: the overlay goes up as the screen comes in; Back is swallowed while it is
    // up, else it opens the pause menu; a popup in front pauses the level.
    void OnTransitionInStarted() override;
    void OnTransitionOutStarted() override;
    void OnTransitionOutDone() override;
    bool HandleBack() override;
    void LoseFocus() override;
    void GainFocus() override;

    // Set by the quit-level popup, read and cleared by the level.
    bool IsQuitRequested() const { return m_quitRequested; }
    void SetQuitRequested(bool _requested) { m_quitRequested = _requested; }

    // A restart plays the level again: the quit mark goes, and the intro cards' pack, which
    // goes once a card has played, comes back for the cards the level plays again.
    void OnLevelRestarted(MapDescriptionLevel* _level, int32_t _gameObjective);

    // IGameScreenSettingsCB
    bool HasSettingsGame() const override { return m_game != nullptr; }
    bool IsSettingsGamePlaying() const override;
    bool IsSettingsGameFirstShotFired() const override;
    void EndSettingsGame() override;
    IQuitLevelPopup* ShowQuitLevelPopup() override;

private:
    // The player's finger may never come back up once the game is set aside: the launcher forgets it.
    void OnResignActive();
    void CreateGame();
    // The covered road: false while the level waits behind the overlay.
    bool StepLoading(uint32_t _dtMs);
    // The packs never came: logged, the overlay goes and the previous screen comes back.
    void GiveUpLoading();
    bool IsOverlayUp() const;

    MapDescriptionLevel* m_level = nullptr;
    MapDescriptionLevelDetails m_details;
    Game* m_game = nullptr;
    int32_t m_themePack = kNoPack;
    int32_t m_objectivePack = kNoPack;
    int32_t m_levelResult = kResultNone;
    bool m_showing = false;
    bool m_paused = false;
    // The pause came from a popup in front while the level loaded; its going resumes.
    bool m_pausedByPopup = false;
    bool m_started = false;
    bool m_packsRequested = false;
    bool m_loading = true;
    bool m_quitRequested = false;
    // This showing waits behind the loading overlay.
    bool m_covered = false;
    uint32_t m_packWaitMs = 0;
};

} // namespace Kelvane::Fizzgrove

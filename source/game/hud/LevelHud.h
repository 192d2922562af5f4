#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"

#include <cstdint>
#include <memory>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

class BossMeterController;
class GameCollectionCounter;
class GameBottomHudSection;
class GameScreenSettings;
class GameTopHudSection;
class HudMeterSlot;
class IGameBottomHudSectionCB;
class ObjectiveMeter;
class Scene;
class Score;
class ShotsLeftCounter;
class TimerView;

// The in-level HUD: the top and bottom bars built from the HUD layout, and the
// shots counter or the level timer (neither when shots or time are unlimited).
// The level and its states reach every part through it. A missing layout is
// logged and the level plays without the bars.
class LevelHud {
public:
    static constexpr const char* kLayout = "rom://screen_map_hud.json";

    // The start value as the level hands it over: the shots or seconds, the
    // bird's feather flag (bit 32) and the unlimited flag (bit 40).
    static uint64_t PackStart(int64_t _amount, bool _feathers, bool _unlimited);

    LevelHud(Engine::Node* _gameLayer, Engine::Node* _hudLayer, const Score* _score,
             IGameBottomHudSectionCB* _bottomCallback, int32_t _objectiveType, int32_t _characterId,
             uint64_t _packedStart);
    ~LevelHud();
    LevelHud(const LevelHud&) = delete;
    LevelHud& operator=(const LevelHud&) = delete;

    // Top bar, bottom bar, shots counter, timer, boss meter and objective meter, each when present.
    void Update(uint32_t _dtMs);
    // The pause menu's frame, also while the level is paused.
    void UpdateSettings(uint32_t _dtMs);
    // Holds the delayed sounds that pause with the game and opens the pause menu.
    void Pause();
    // Whether play may go on: the menu closes (its button slides back when a
    // popup had hidden it) and the held sounds count down again.
    bool Resume();
    // The settings button slides away (a popup or the level's end covers the
    // screen) or back.
    void CloseSettings();
    void OpenSettings();
    // The bottom bar's boosts, off once the level is lost.
    void DisableControls();
    bool AreControlsDisabled() const { return m_controlsDisabled; }
    // The bottom section hints the rainbow boost after a run of misses: its button keeps wobbling.
    void SetRainbowHint(bool _on);
    bool IsRainbowHintOn() const { return m_rainbowHint; }

    // Shows the collectible counter when the level shows one (GameCollectionCounter::IsShownForLevel).
    void SetUpCollectionCounter(bool _endlessLevel, uint32_t _levelReached);
    // The bottom bar's win-streak counter, told whether the level counts towards the streak.
    void SetUpWinStreakCounter(bool _streakLevel);

    void PlaceStarMarkers();
    void SetObjective(uint32_t _iconAsset, int32_t _target, bool _useAnimation);
    void SetObjectiveMode(int32_t _mode);
    void SetObjectiveValue(int32_t _value, bool _playSound);
    void AddObjectiveValue(int32_t _delta, bool _playSound);
    int32_t GetObjectiveValue() const;
    int32_t GetObjectiveTarget() const;
    Engine::Vec2 GetObjectiveIconPosition() const;
    Engine::Vec2 GetObjectiveIconWorldPosition() const;

    // The counter shows the value at once; a timer ends its start count-up on its full time.
    void ResetShotsCounter(int32_t _shots);
    void SetShotsLeft(int32_t _shots, bool _animate);
    // 0 without a counter.
    int32_t GetShotsShown() const;
    void SetTimeLeft(int32_t _seconds);
    void SetShotsCounterVisible(bool _visible);

    // The boss meter of boss levels under _parent; _interval is the player shots between two boss turns.
    void CreateBossMeter(Engine::Node* _parent, uint32_t _interval);
    // The player shots left until the boss's turn; nothing without a boss meter.
    void SetBossMeterShots(int32_t _shots);
    BossMeterController* GetBossMeter() const { return m_bossMeter.get(); }
    // The objective's gauge beside the board under _parent, empty with _total left; without
    // the layout's dialog the level plays without it (logged).
    void CreateMeterSlot(Engine::Node* _parent, uint32_t _total);
    // What is left of the objective: the gauge eases towards it frame by frame.
    void SetMeterAmount(uint32_t _remaining) { m_meterAmount = _remaining; }
    HudMeterSlot* GetMeterSlot() const { return m_meterSlot.get(); }
    ObjectiveMeter* GetObjectiveMeter() const { return m_objectiveMeter.get(); }
    // The level (re)starts: the meters that keep a state start again.
    void ResetMeters();
    // The event collectibles gathered in the level; nothing without the counter's dialog.
    void SetCollectionCount(int32_t _count);
    GameCollectionCounter* GetCollectionCounter() const { return m_collectionCounter.get(); }

    GameTopHudSection* GetTopSection() const { return m_topSection.get(); }
    GameBottomHudSection* GetBottomSection() const { return m_bottomSection.get(); }
    ShotsLeftCounter* GetShotsCounter() const { return m_shotsCounter.get(); }
    TimerView* GetTimerView() const { return m_timerView.get(); }
    GameScreenSettings* GetSettings() const { return m_settings.get(); }

private:
    Engine::SharedPtr<Scene> m_layout;
    std::unique_ptr<ShotsLeftCounter> m_shotsCounter;
    std::unique_ptr<TimerView> m_timerView;
    std::unique_ptr<GameBottomHudSection> m_bottomSection;
    std::unique_ptr<GameTopHudSection> m_topSection;
    std::unique_ptr<GameScreenSettings> m_settings;
    std::unique_ptr<BossMeterController> m_bossMeter;
    std::unique_ptr<GameCollectionCounter> m_collectionCounter;
    std::unique_ptr<ObjectiveMeter> m_objectiveMeter;
    std::unique_ptr<HudMeterSlot> m_meterSlot;
    uint32_t m_meterAmount = 0;
    // Owned by the bottom bar's node.
    Engine::Node* m_winStreakCounter = nullptr;
    bool m_controlsDisabled = false;
    bool m_rainbowHint = false;
};

} // namespace Kelvane::Fizzgrove

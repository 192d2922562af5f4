#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Timer.h"
#include "engine/Signals/Signal.h"
#include "source/map/MapAvatar.h"
#include "source/maphud/IMapEntry.h"
#include "source/screens/ChallengeTower/MapScreenScroller.h"

#include <cstdint>
#include <memory>

namespace Kelvane::Fizzgrove {

class ChallengeTowerMapReader;
struct ChallengeTowerDecoration;
class EventChallengeTowerProperties;
class EventProperties;

// The full screen of the challenge tower: four stacked tiles with their decorations, the grand
// prize chest, one node per level and the player's avatar over the current level, dragged up
// and down. It is rebuilt from the running tower event and the player's progress on each
// fade-in (and when a cloud copy is merged) and dropped when it has gone. Level 1 unlocks a
// second after the fade-in when it is locked. On arrival it first shows the rewards the
// profile has queued, then runs the pending action its caller set. Works in device pixels;
// the tower is designed 768 pixels wide and four tiles of 450 high.
class ChallengeTowerMapScreen : public MapScreenScroller, public IMapEntry {
    KELVANE_CLASS(ChallengeTowerMapScreen, Screen)

public:
    static constexpr int32_t kScreenId = 38;
    static constexpr float kDesignWidth = 768.0f;
    static constexpr float kTileHeight = 450.0f;
    static constexpr int32_t kTileCount = 4;
    static constexpr float kUnlockDelay = 1000.0f;
    static constexpr int32_t kMusicTrack = 6;
    static constexpr uint32_t kOpenChestId = 489673726;
    static constexpr uint32_t kChestAnimationId = 735423249;
    static constexpr const char* kLevelInfoScreen = "ChallengeTowerLevelInfoScreen";
    static constexpr const char* kGrandPrizeScreen = "ChallengeTowerGrandPrizeScreen";
    static constexpr const char* kChestRewardScreen = "ChestRewardScreen";

    enum ePendingAction : int32_t {
        kActionNone = 0,
        kActionLevelInfo = IMapEntry::kTowerLevelInfoAction,
        kActionGrandPrize = 2,
        kActionWorldMap = 3
    };

    ChallengeTowerMapScreen();
    ~ChallengeTowerMapScreen() override;

    bool Update() override;
    void OnTransitionInStarted() override;
    // Builds the tower of the running event; without one (logged) the world map is shown.
    void OnTransitionInDone() override;
    void OnTransitionOutDone() override;

    void SetPendingAction(int32_t _action) { m_pendingAction = _action; }
    // A level going back to the tower sets the pending action so.
    void SetMap(int32_t _action) override { SetPendingAction(_action); }
    int32_t GetPendingAction() const { return m_pendingAction; }
    // Opens the info popup of tower level _level; false when the router refuses it now.
    static bool ShowLevelInfo(uint32_t _level);
    // The grand prize popup of the prize not yet collected; nothing once the mode's is.
    void OnChestPressed(const Engine::String& _name = "");
    // Shows the queued rewards in the chest reward popup; true while that popup is up.
    bool ShowQueuedRewards();
    // Everything shown, from the event's current map and the player's tower progress; the
    // screen holds the event until it goes.
    void Build(EventChallengeTowerProperties& _event);
    void Clear();

    Engine::Node* GetTiles() const { return m_tiles.Get(); }
    Engine::Node* GetLevels() const { return m_levels.Get(); }
    Engine::Node* GetDecorations() const { return m_decorations.Get(); }
    MovablePlayerAvatar* GetAvatar() const { return m_avatar.get(); }
    int32_t GetState() const { return m_state; }
    float GetMinScrollY() const { return m_minScrollY; }
    float GetMaxScrollY() const { return m_maxScrollY; }

private:
    void OnUnlockTimer();
    void OnLevelPressed(const Engine::String& _name);
    void RunPendingAction();
    void OnChestRewardClosed();
    void OnProfileChanged();
    void Rebuild();
    void ConnectProfile(bool _connect);
    void AddDecoration(const ChallengeTowerDecoration& _decoration, const Engine::Node& _tile, float _scale);
    void PlaceAvatar(float _scale);
    static void GoToWorldMap();

    int32_t m_state = 0;
    int32_t m_pendingAction = kActionNone;
    uint32_t m_levelToUnlock = 0;
    Engine::Timer m_unlockTimer;
    std::shared_ptr<ChallengeTowerMapReader> m_mapReader;
    std::unique_ptr<MovablePlayerAvatar> m_avatar;
    Engine::SharedPtr<Engine::Node> m_tiles;
    Engine::SharedPtr<Engine::Node> m_levels;
    Engine::SharedPtr<Engine::Node> m_decorations;
    Engine::SharedPtr<EventProperties> m_eventProperties;
    float m_minScrollY = 0.0f;
    float m_maxScrollY = 0.0f;
    bool m_fadePending = false;
    bool m_profileConnected = false;
    bool m_rebuildWaiting = false;
    // The chest reward popup while the map listens to its closing; held so its signal outlives it.
    Engine::SharedPtr<Engine::Screen> m_rewardPopup;
    Crosslane_Legacy::Signal0* m_rewardClosedSignal = nullptr;
};

} // namespace Kelvane::Fizzgrove

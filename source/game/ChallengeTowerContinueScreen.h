#pragma once
#include "engine/Core/SharedPtr.h"
#include "source/gui/GUIScreen.h"

#include <cstdint>

namespace Kelvane::Engine {
class ParticleEffectSet;
} // namespace Kelvane::Engine

namespace Kelvane::Fizzgrove {

class Button;
class Dialog;
class IGameControlCB;

// The tower floor's continue: one continue power-up ("ContinueBubbles", or "ContinueTime"
// on a timed floor) bought with gold, or taken from those held, resumes the level through
// the level's continue state; the shown gold then runs down to the balance before the
// popup closes itself. The floor strip shows the five floors: cleared, this one, locked.
// A rewarded video, within the event's allowance and never on the last floor, continues
// for free: the level resumes once the advert has closed.
class ChallengeTowerContinueScreen : public GUIScreen {
    KELVANE_CLASS(ChallengeTowerContinueScreen, GUIScreen)

public:
    static constexpr int32_t kLayoutType = 12;
    static constexpr const char* kLayoutName = "screen_continue_challenge_tower_alt1.json";
    static constexpr int32_t kTimedObjective = 1;
    static constexpr int32_t kBubblesPowerUp = 9;
    static constexpr int32_t kTimePowerUp = 10;
    static constexpr int32_t kFloorCount = 5;
    static constexpr float kNoVideoShift = -100.0f;

    explicit ChallengeTowerContinueScreen(int32_t _layoutType);

    // The continue state and the level's objective, set right after the router shows the popup.
    void SetUp(IGameControlCB* _gameControl, int32_t _objectiveType, int32_t _progress, int32_t _target);

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    // The finished video is listened for while the popup stands.
    void OnTransitionInDone() override;
    void OnTransitionOutDone() override;
    void UpdateScreen(uint32_t _frameTime) override;
    // The end button, also the back key: the level is let go; ignored while the gold counts down.
    void OnBack(const Engine::String& _source) override;
    // A continue power-up held, or bought when the gold covers it, resumes the level; else the gold shop.
    void BuyContinue();

    // Within the running tower's video allowance for this floor and in total, with the
    // remote "adSettings"."interstitialAdEnabled" on, below the last floor and the tower's
    // placement ready over a connection.
    bool IsVideoContinueAvailable() const;
    // Shows the tower's rewarded placement when a video continue is available; else nothing.
    void WatchVideo();

    bool IsCountingDown() const { return m_isCountingDown; }
    bool IsWatchingVideo() const { return m_isWatchingVideo; }
    int32_t GetContinueAmount() const;
    int32_t GetPowerUpId() const { return m_objectiveType == kTimedObjective ? kTimePowerUp : kBubblesPowerUp; }
    // The sparks a bought continue sets off on the buy button; null without a layout.
    const Engine::ParticleEffectSet* GetShatterEffect() const { return m_shatter.Get(); }

private:
    void OnBuyClicked(const Engine::String&) { BuyContinue(); }
    void OnVideoClicked(const Engine::String&) { WatchVideo(); }
    // Only the advert this popup asked for resumes the level.
    void OnVideoFinished();
    // The popup closes once no transition runs: the router refuses while one does.
    void CloseAfterVideo();
    void StopAwaitingTransitions();
    void Resume(int32_t _powerUpId);
    void ShowOffer(Dialog* _options);
    void SetUpFloors(Dialog* _options);

    IGameControlCB* m_gameControl = nullptr;
    int32_t m_objectiveType = 0;
    int32_t m_objectiveProgress = 0;
    int32_t m_objectiveTarget = 0;
    bool m_isCountingDown = false;
    uint32_t m_countdownTime = 0;
    int32_t m_currentFloor = 0;
    Button* m_buyButton = nullptr;
    Button* m_endButton = nullptr;
    Button* m_videoButton = nullptr;
    bool m_isWatchingVideo = false;
    bool m_listening = false;
    bool m_awaitingTransitions = false;
    Engine::SharedPtr<Engine::ParticleEffectSet> m_shatter;
};

} // namespace Kelvane::Fizzgrove

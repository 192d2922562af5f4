#pragma once
#include "source/gui/GUIScreen.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class Button;
class Dialog;
class IGameControlCB;

// The tower floor's continue: one continue power-up ("ContinueBubbles", or "ContinueTime"
// on a timed floor) bought with gold, or taken from those held, resumes the level through
// the level's continue state; the shown gold then runs down to the balance before the
// popup closes itself. The floor strip shows the five floors: cleared, this one, locked.
// No video continue is offered: the event gives no video allowance here.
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
    void UpdateScreen(uint32_t _frameTime) override;
    // The end button, also the back key: the level is let go; ignored while the gold counts down.
    void OnBack(const Engine::String& _source) override;
    // A continue power-up held, or bought when the gold covers it, resumes the level; else the gold shop.
    void BuyContinue();

    bool IsCountingDown() const { return m_isCountingDown; }
    int32_t GetContinueAmount() const;
    int32_t GetPowerUpId() const { return m_objectiveType == kTimedObjective ? kTimePowerUp : kBubblesPowerUp; }

private:
    void OnBuyClicked(const Engine::String&) { BuyContinue(); }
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
};

} // namespace Kelvane::Fizzgrove

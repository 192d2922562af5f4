#pragma once
#include "engine/Core/String.h"
#include "engine/Signals/Signal.h"
#include "engine/Signals/SignalListener.h"
#include "source/gui/GUIScreen.h"
#include "source/gui/ScreenIds.h"

#include <cstdint>
#include <memory>

namespace Kelvane::Fizzgrove {

class QuestProgressController;

// The popup that asks the player to confirm skipping the day's challenge of one
// difficulty, free or for the remote gold price. Confirming replaces the challenge with a
// newly drawn quest and closes the popup; short of gold, the gold shop opens instead and
// nothing is spent or skipped. The quest widget's skip button shows it through the HUD
// and sets its difficulty before the layout loads. Main thread only.
class DailyChallengeSkipScreen : public GUIScreen, public Crosslane_Legacy::SignalListener {
    KELVANE_CLASS(DailyChallengeSkipScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_daily_challenge_skip.json";
    static constexpr uint32_t kScreenId = uint32_t(ScreenId::kDailyChallengeSkip);
    static constexpr uint32_t kEasyBackground = 0xA4DB5C58;
    static constexpr int32_t kSkipSound = 163;
    static constexpr const char* kGoldShopSource = "daily_challenges_skip_screen";

    DailyChallengeSkipScreen();
    ~DailyChallengeSkipScreen() override;

    // "Easy", "Medium" or "Hard".
    void SetDifficulty(const Engine::String& _difficulty) { m_difficulty = _difficulty; }
    const Engine::String& GetDifficulty() const { return m_difficulty; }

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void OnBack(const Engine::String& _source) override;

    void OnFreeSkipPressed(const Engine::String& _name);
    void OnGoldSkipPressed(const Engine::String& _name);

    QuestProgressController* GetQuestPanel() const { return m_questPanel.get(); }

    // Emitted when a skip is confirmed, before the challenge is replaced.
    Crosslane_Legacy::Signal0 m_questSkipped;

private:
    void FinishSkip();
    void ShowQuest();

    Engine::String m_difficulty;
    bool m_layoutLoaded = false;
    std::unique_ptr<QuestProgressController> m_questPanel;
};

} // namespace Kelvane::Fizzgrove

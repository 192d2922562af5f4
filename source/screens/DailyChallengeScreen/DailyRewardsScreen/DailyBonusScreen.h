#pragma once
#include "engine/Core/SharedPtr.h"
#include "source/gui/GUIScreen.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Fizzgrove {

class Button;
class Dialog;
class DailyBonusQuestWidget;
class DailyProgressWidgets;

// The seven-day daily bonus: a strip of day cells, the current day's number and
// either its fact or the quest to finish today, with a claim button that is locked
// once today's reward is claimed. The day logic is the daily bonus engine's and
// the profile's; this screen reads them and makes the claim, then opens the
// reward popup over itself.
class DailyBonusScreen : public GUIScreen {
    KELVANE_CLASS(DailyBonusScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_daily_bonus.json";
    static constexpr uint32_t kHeaderTexture = 0x3C1A07D2;
    static constexpr int32_t kDays = 7;

    DailyBonusScreen();
    ~DailyBonusScreen() override;

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void OnBack(const Engine::String& _source) override;

    // Claims today's reward when its quest is complete, saves the profile and opens
    // the reward popup; anything else does nothing.
    void Claim(const Engine::String& _source);

    Button* GetClaimButton() const { return m_claimButton; }
    Button* GetLockedButton() const { return m_lockedButton; }
    DailyBonusQuestWidget* GetQuestWidget() const { return m_questWidget; }
    size_t GetDayWidgetCount() const { return m_dayWidgets.size(); }

private:
    void OnBackPressed(const Engine::String& _source);
    void FillQuestArea();
    void ShowClaimOrLocked();

    std::vector<Engine::SharedPtr<DailyProgressWidgets>> m_dayWidgets;
    Dialog* m_content = nullptr;
    Button* m_backButton = nullptr;
    Button* m_claimButton = nullptr;
    Button* m_lockedButton = nullptr;
    DailyBonusQuestWidget* m_questWidget = nullptr;
};

} // namespace Kelvane::Fizzgrove

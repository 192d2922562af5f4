#pragma once
#include "source/gui/GUIScreen.h"
#include "source/maphud/SummaryScreens.h"

#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove {

class FireworkEffect;
class TextLabel;

// The summary of a won endless run: the pigs it popped counted up over 2.5 s while
// fireworks keep going over the screen; continue and back return to the endless
// level's map. Nothing moves before the opening transition has ended; every showing
// starts afresh.
class SummaryScreenWinInfiniteLevel : public GUIScreen {
    KELVANE_CLASS(SummaryScreenWinInfiniteLevel, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_meta_summary_win.json";
    static constexpr int32_t kScreenId = 25;
    static constexpr uint32_t kFireworkTexture = 0x0FFB323A;
    static constexpr size_t kFireworksKept = 2;
    enum eDisplay : int32_t { eDisplay_Unset = -1, eDisplay_Hidden = 0, eDisplay_Showing = 1, eDisplay_Running = 2 };

    SummaryScreenWinInfiniteLevel();
    ~SummaryScreenWinInfiniteLevel() override;

    // The pigs to count when the screen is opened without a running game.
    void SetPigTotal(uint32_t _pigs) { m_pigOverride = _pigs; }
    const ScoreCountUp& GetCountUp() const { return m_countUp; }
    size_t GetFireworkCount() const { return m_fireworks.size(); }
    int32_t GetDisplayState() const { return m_display; }
    uint32_t GetLeaveCount() const { return m_leaves; }

    bool HandleBack() override;
    void OnTransitionInDone() override;
    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void UpdateScreen(uint32_t _frameTime) override;

private:
    void SetDisplay(int32_t _state);
    void StartFirework();
    void Leave();
    void OnButton(const Engine::String&) { HandleBack(); }

    Widget* m_particleLayer = nullptr;
    TextLabel* m_countLabel = nullptr;
    bool m_countingSound = false;
    bool m_released = true;
    bool m_leavePending = false;
    ScoreCountUp m_countUp;
    uint32_t m_pigOverride = 0;
    std::vector<std::unique_ptr<FireworkEffect>> m_fireworks;
    int32_t m_display = eDisplay_Unset;
    float m_runningMs = 0.0f;
    uint32_t m_leaves = 0;
};

} // namespace Kelvane::Fizzgrove

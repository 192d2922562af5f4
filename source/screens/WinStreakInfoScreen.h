#pragma once
#include "source/gui/GUIScreen.h"
#include "source/gui/ScreenIds.h"

#include <memory>

namespace Kelvane::Fizzgrove {

class WinStreakInfoScreenModel;
class WinStreakInfoScreenView;

// The win streak's own information screen, opened from its activities tile: the hub's layout
// with the streak panel and its meter. Back, okay, the device's back key and the game's return
// to the foreground close it. Without a win-streak event it closes itself on the next frame.
class WinStreakInfoScreen : public GUIScreen {
    KELVANE_CLASS(WinStreakInfoScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_event_hub.json";
    static constexpr const char* kEventType = "Local_Win_Streak";

    WinStreakInfoScreen();
    ~WinStreakInfoScreen() override;

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void UpdateScreen(uint32_t _elapsedMs) override;
    void OnTransitionInStarted() override;
    void OnTransitionOutStarted() override;
    void GainFocus() override;
    void OnBack(const Engine::String& _source) override;
    bool HandleBack() override;

    WinStreakInfoScreenModel* GetModel() const { return m_model.get(); }
    WinStreakInfoScreenView* GetView() const { return m_view.get(); }

private:
    void OnBecameActive() { OnBack(""); }
    void ConnectButtons(bool _connect);

    std::unique_ptr<WinStreakInfoScreenView> m_view;
    std::unique_ptr<WinStreakInfoScreenModel> m_model;
};

} // namespace Kelvane::Fizzgrove

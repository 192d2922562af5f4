#pragma once
#include "engine/Core/SharedPtr.h"
#include "source/maphud/LocalEventHudButton.h"

#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Engine {
class Node;
class Screen;
}

namespace Kelvane::Fizzgrove {

class HudSection;
class MiniEventHudSection;

// The special events' screens in the running game: the map HUD's mini-event section (the
// event button), and, with the map in front and nothing over it, the ended screen of a
// current event whose time is over (pending rewards are the map's own special screen). It
// also gives `--screen` an event or rewards for the event screens to show, and the HUD's
// local-event buttons their events and popup.
class EventScreensHost : public IHudLocalEventsCB {
public:
    static constexpr const char* kEventButtonLayout = "screen_mini_event_hud.json";

    EventScreensHost();
    ~EventScreensHost() override;
    EventScreensHost(const EventScreensHost&) = delete;
    EventScreensHost& operator=(const EventScreensHost&) = delete;

    // Once a frame, with the frame time in milliseconds.
    void Update(float _frameTime);
    // The HUD's mini-event section; null while the HUD has no layout.
    static MiniEventHudSection* GetEventButton();
    // The HUD's maker of its mini-event section: the event button's layout under _hudRoot.
    static std::unique_ptr<HudSection> MakeEventButton(Engine::Node* _hudRoot);
    // The current event counts down or runs.
    static bool IsEventButtonDue();

    // Before `--screen _name` is shown: a running event for the hub, or three weekly rewards
    // for the reward screen, when the game has none.
    static void PrepareAskedScreen(const std::string& _name);
    // After it is shown: the ended screen is handed an event whose time is over.
    static void OnAskedScreenShown(Engine::Screen* _screen);

    std::vector<Engine::String> GetRunningEventTypes() override;
    bool FindEvent(const Engine::String& _type, uint32_t& _iconId, uint32_t& _endTime) override;
    bool OpenEventPopup(const Engine::String& _type) override;

private:
    // The win streak's info screen: a running streak event with reward tiers.
    static void PrepareWinStreak();
    void ShowDueScreen();
};

} // namespace Kelvane::Fizzgrove
